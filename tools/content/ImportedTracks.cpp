#include "ImportedTracks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

#include "Files.h"
#include "Painter.h"
#include "TrackImporter.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr int kArtworkSize = 256;
// A lane's hold ends at least this long before the lane's next note, so the two never overlap.
constexpr double kHoldGapSeconds = 0.1;

bool WriteTrack(const fs::path& dir, const ImportedTrack& track, const ImportedMedia& media) {
    const nlohmann::json record = {{"identifier", track.identifier},
                                   {"title", track.title},
                                   {"artist", track.artist},
                                   {"level", track.difficulty},
                                   {"difficulty", track.difficulty},
                                   {"description", track.description},
                                   {"link", ""},
                                   {"isDebug", false},
                                   {"world", "world_" + track.worldId}};
    return WriteFile(dir / "audio.ogg", media.audioOgg) && WriteFile(dir / "excerpt.ogg", media.excerptOgg) &&
           WriteFile(dir / "chart.json", track.chartText) &&
           WriteFile(dir / "artwork.png", media.artworkPng) &&
           WriteFile(dir / "track.json", record.dump(1) + "\n");
}

}  // namespace

bool WriteImportedTracks(const fs::path& outFolder, const std::vector<ImportedTrack>& tracks,
                         const ImportedMedia& media, std::string* error) {
    std::error_code ec;
    const fs::path staging =
        outFolder / (".importing-" + std::to_string(SeedOf(tracks.empty() ? "" : tracks[0].identifier)));
    fs::remove_all(staging, ec);
    bool ok = true;
    for (const ImportedTrack& track : tracks) {
        if (!WriteTrack(staging / track.identifier, track, media)) {
            *error = "cannot write into " + (staging / track.identifier).string();
            ok = false;
            break;
        }
    }
    fs::create_directories(outFolder / "tracks", ec);
    for (size_t i = 0; ok && i < tracks.size(); ++i) {
        const fs::path target = outFolder / "tracks" / tracks[i].identifier;
        fs::remove_all(target, ec);
        fs::rename(staging / tracks[i].identifier, target, ec);
        if (ec) {
            *error = "cannot move the track into " + target.string() + ": " + ec.message();
            ok = false;
        }
    }
    fs::remove_all(staging, ec);
    return ok;
}

void FitHoldsToLanes(std::vector<ChartNote>& notes) {
    std::map<int, size_t> nextInLane;
    for (size_t i = notes.size(); i-- > 0;) {
        ChartNote& note = notes[i];
        if (auto next = nextInLane.find(note.lane); next != nextInLane.end() && note.isLong) {
            const double room = notes[next->second].offsetSeconds - kHoldGapSeconds - note.offsetSeconds;
            if (note.longNoteDuration > room) note.longNoteDuration = room;
            if (note.longNoteDuration < kShortestHoldSeconds) {
                note.isLong = false;
                note.longNoteDuration = 0;
            }
        }
        nextInLane[note.lane] = i;
    }
}

int DifficultyFromDensity(const std::vector<ChartNote>& notes) {
    if (notes.size() < 2) return 1;
    // Chords count once: the hand plays them as one strum.
    size_t strums = 1;
    for (size_t i = 1; i < notes.size(); ++i)
        if (notes[i].offsetSeconds - notes[i - 1].offsetSeconds > 0.001) ++strums;
    const double span = std::max(1.0, notes.back().offsetSeconds - notes.front().offsetSeconds);
    const double perSecond = static_cast<double>(strums) / span;
    // One strum a second is a beginner's chart; eight a second is as hard as the scale goes.
    return std::clamp(static_cast<int>(std::lround(1 + (perSecond - 1) * 9.0 / 7.0)), 1, 10);
}

std::optional<std::string> ArtworkFromPicture(const std::string& bytes) {
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                              static_cast<int>(bytes.size()), &width, &height, &channels, 3);
    if (!pixels) return std::nullopt;
    std::vector<unsigned char> square(static_cast<size_t>(kArtworkSize) * kArtworkSize * 3);
    const int ok =
        stbir_resize_uint8(pixels, width, height, 0, square.data(), kArtworkSize, kArtworkSize, 0, 3);
    stbi_image_free(pixels);
    if (!ok) return std::nullopt;
    return EncodePng(kArtworkSize, kArtworkSize, 3, square.data());
}

std::string ImportIdentifier(const std::string& title, const std::string& fallback) {
    std::string base = IdentifierFromTitle(title);
    if (base.empty()) base = IdentifierFromTitle(fallback);
    if (base.empty()) base = "song_" + std::to_string(SeedOf(title + fallback));
    return base.substr(0, 48);
}

}  // namespace content
