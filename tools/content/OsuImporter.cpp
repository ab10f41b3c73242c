#include "OsuImporter.h"

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "AudioDecoder.h"
#include "ContentBuilder.h"
#include "Files.h"
#include "ImportedTracks.h"
#include "OggVorbisWriter.h"
#include "Painter.h"
#include "TrackImporter.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr int kLanes = 5;
// No file of a beatmap set is anywhere near this; a larger one is refused rather than inflated.
constexpr zip_uint64_t kLargestEntryBytes = 256ull << 20;
constexpr double kExcerptSeconds = 15.0;

// The files of a beatmap set by name (lower case), read from an .osz or from the .osu's folder.
class BeatmapFiles {
public:
    bool OpenArchive(const fs::path& osz, std::string* error) {
        int code = 0;
        zip_t* archive = zip_open(osz.string().c_str(), ZIP_RDONLY, &code);
        if (!archive) return Fail(error, osz.filename().string() + " is not a readable .osz (zip) file");
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat) != 0 ||
                !(stat.valid & ZIP_STAT_SIZE))
                continue;
            const std::string name = stat.name ? stat.name : "";
            if (name.empty() || name.back() == '/') continue;
            if (stat.size > kLargestEntryBytes) {
                zip_close(archive);
                return Fail(error, name + " in the set is larger than any beatmap file could be");
            }
            zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
            if (!file) continue;
            std::string bytes(static_cast<size_t>(stat.size), '\0');
            const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
            if (read != static_cast<zip_int64_t>(stat.size)) {
                zip_close(archive);
                return Fail(error, name + " in the set cannot be read");
            }
            files_[Lower(fs::path(name).filename().string())] = std::move(bytes);
        }
        zip_close(archive);
        return true;
    }

    bool OpenBeatmap(const fs::path& osu, std::string* error) {
        auto text = ReadFile(osu);
        if (!text) return Fail(error, "cannot read " + osu.string());
        files_[Lower(osu.filename().string())] = std::move(*text);
        folder_ = osu.parent_path();
        return true;
    }

    // The .osu texts of the set by file name.
    std::map<std::string, const std::string*> Beatmaps() const {
        std::map<std::string, const std::string*> maps;
        for (const auto& [name, bytes] : files_)
            if (fs::path(name).extension() == ".osu") maps[name] = &bytes;
        return maps;
    }

    std::optional<std::string> Read(const std::string& name) const {
        if (auto it = files_.find(Lower(fs::path(name).filename().string())); it != files_.end())
            return it->second;
        if (!folder_.empty()) return ReadFile(folder_ / name);
        return std::nullopt;
    }

private:
    static bool Fail(std::string* error, const std::string& why) {
        *error = why;
        return false;
    }
    static std::string Lower(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    }
    std::map<std::string, std::string> files_;
    fs::path folder_;
};

// Decodes audio bytes through a temporary file (the decoder reads files), keeping the name's extension.
bool DecodeAudioBytes(const std::string& bytes, const std::string& name, DecodedAudio& audio,
                      std::string* error) {
    const fs::path temporary =
        fs::temp_directory_path() / ("riffline-osu-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(SeedOf(name)) + fs::path(name).extension().string());
    if (!WriteFile(temporary, bytes)) {
        *error = "cannot write a temporary file for the audio";
        return false;
    }
    const bool ok = DecodeAudioFile(temporary, audio, error);
    std::error_code ec;
    fs::remove(temporary, ec);
    return ok;
}

std::string MetadataOr(const OsuBeatmap& map, const char* unicodeKey, const char* key,
                       const std::string& fallback) {
    std::string value = map.Value(map.metadata, unicodeKey);
    if (value.empty()) value = map.Value(map.metadata, key);
    return value.empty() ? fallback : value;
}

int BeatsPerMinute(const OsuBeatmap& map) {
    for (const OsuTimingPoint& p : map.timingPoints)
        if (p.uninherited && p.beatLengthMs > 0)
            return static_cast<int>(std::lround(60000.0 / p.beatLengthMs));
    return 0;
}

}  // namespace

std::vector<ChartNote> NotesOfBeatmap(const OsuBeatmap& map) {
    std::vector<ChartNote> notes;
    for (const OsuHitObject& object : map.hitObjects) {
        ChartNote note;
        note.offsetSeconds = object.timeMs / 1000.0;
        note.lane = std::clamp(object.column, 0, kLanes - 1);
        const double hold = object.hold ? (object.endTimeMs - object.timeMs) / 1000.0 : 0;
        note.isLong = hold >= kShortestHoldSeconds;
        note.longNoteDuration = note.isLong ? hold : 0;
        notes.push_back(note);
    }
    FitHoldsToLanes(notes);
    return notes;
}

int RunOsuImport(const OsuImportOptions& options) {
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "riffline-content import-osu: %s\n", why.c_str());
        return 1;
    };
    std::string error;
    auto worlds = ReadWorlds(options.sourceFolder, &error);
    if (!worlds) return fail(error);
    auto world = std::find_if(worlds->begin(), worlds->end(),
                              [&](const WorldSource& w) { return w.worldId == options.worldId; });
    if (world == worlds->end()) return fail("unknown world '" + options.worldId + "'");

    BeatmapFiles files;
    const std::string extension = options.file.extension().string();
    if (extension == ".osz"   ? !files.OpenArchive(options.file, &error)
        : extension == ".osu" ? !files.OpenBeatmap(options.file, &error)
                              : (error = "give an .osz or .osu file", true))
        return fail(error);

    std::vector<ImportedTrack> tracks;
    std::vector<std::string> refused;
    std::string audioName, backgroundName, base;
    double previewSeconds = -1;
    for (const auto& [name, text] : files.Beatmaps()) {
        auto map = ReadOsuBeatmap(*text, &error);
        if (!map) {
            refused.push_back(name + ": " + error);
            continue;
        }
        if (map->mode != 3) {
            refused.push_back(name + ": not an osu!mania beatmap (mode " + std::to_string(map->mode) + ")");
            continue;
        }
        if (map->keyCount != kLanes) {
            refused.push_back(name + ": a " + std::to_string(map->keyCount) +
                              "K beatmap; Riffline plays 5 keys only");
            continue;
        }
        const std::string thisAudio = map->Value(map->general, "AudioFilename");
        if (!audioName.empty() && thisAudio != audioName) {
            refused.push_back(name + ": plays " + thisAudio + ", another audio file than the set's " +
                              audioName);
            continue;
        }
        audioName = thisAudio;
        if (backgroundName.empty()) backgroundName = map->backgroundFile;
        if (previewSeconds < 0 && !map->Value(map->general, "PreviewTime").empty())
            previewSeconds = std::atof(map->Value(map->general, "PreviewTime").c_str()) / 1000.0;
        const std::string title = MetadataOr(*map, "TitleUnicode", "Title", options.file.stem().string());
        if (base.empty())
            base = ImportIdentifier(map->Value(map->metadata, "Title"), options.file.stem().string());
        const std::string version = map->Value(map->metadata, "Version");
        std::string id =
            base + "_" + (version.empty() ? std::to_string(tracks.size() + 1) : IdentifierFromTitle(version));
        id = id.substr(0, 64);
        const std::vector<ChartNote> notes = NotesOfBeatmap(*map);
        if (notes.empty()) {
            refused.push_back(name + ": no notes");
            continue;
        }
        ImportedTrack track{
            id,
            title + (version.empty() ? "" : " [" + version + "]"),
            MetadataOr(*map, "ArtistUnicode", "Artist", "Unknown artist"),
            "Imported osu!mania beatmap" + (map->Value(map->metadata, "Creator").empty()
                                                ? ""
                                                : " by " + map->Value(map->metadata, "Creator")),
            world->worldId,
            DifficultyFromDensity(notes),
            ChartText(id, BeatsPerMinute(*map), notes)};
        tracks.push_back(std::move(track));
    }
    for (const std::string& r : refused) std::fprintf(stderr, "riffline-content: refused %s\n", r.c_str());
    if (tracks.empty()) return fail("no 5-key osu!mania difficulty to import");

    auto audioBytes = files.Read(audioName);
    if (audioName.empty() || !audioBytes)
        return fail("the audio file '" + audioName + "' is missing from the set");
    DecodedAudio audio;
    if (!DecodeAudioBytes(*audioBytes, audioName, audio, &error)) return fail(error);
    ImportedMedia media;
    media.audioOgg = EncodeOggVorbis(audio.stereo, 0.4f);
    const double seconds = audio.stereo.seconds();
    media.excerptOgg = EncodeOggVorbis(
        Excerpt(
            audio.stereo,
            std::clamp(previewSeconds >= 0 ? previewSeconds : seconds * 0.3, 0.0, std::max(0.0, seconds - 1)),
            kExcerptSeconds),
        0.2f);
    if (media.audioOgg.empty() || media.excerptOgg.empty())
        return fail("cannot encode the audio as Ogg Vorbis");
    const double audioSeconds = OggDurationSeconds(media.audioOgg);
    for (const ImportedTrack& t : tracks)
        if (auto problem = CheckChart(t.chartText, audioSeconds))
            return fail(t.identifier + " is not playable: " + *problem);
    std::optional<std::string> background;
    if (auto bytes = backgroundName.empty() ? std::nullopt : files.Read(backgroundName))
        background = ArtworkFromPicture(*bytes);
    media.artworkPng = background.value_or(PaintArtwork(world->palette, SeedOf(base)));

    if (!WriteImportedTracks(options.outFolder, tracks, media, &error)) return fail(error);
    if (!WriteUserCatalog(options.outFolder, &error)) return fail(error);
    for (const ImportedTrack& t : tracks)
        std::fprintf(stderr, "riffline-content: imported '%s' as %s (difficulty %d)\n", t.title.c_str(),
                     t.identifier.c_str(), t.difficulty);
    return refused.empty() ? 0 : 1;
}

}  // namespace content
