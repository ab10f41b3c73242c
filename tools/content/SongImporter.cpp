#include "SongImporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "AudioDecoder.h"
#include "ChartFileReader.h"
#include "ContentBuilder.h"
#include "Files.h"
#include "ImportedTracks.h"
#include "MidiSongReader.h"
#include "OggVorbisWriter.h"
#include "Painter.h"
#include "SongIni.h"
#include "TrackImporter.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr int kMiddleLane = 2;
constexpr double kExcerptSeconds = 15.0;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool IsSongFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "notes.chart", ec) || fs::is_regular_file(dir / "notes.mid", ec) ||
           fs::is_regular_file(dir / "song.ini", ec);
}

// The stems of a song folder that make its music: everything but the preview and the crowd.
std::vector<fs::path> StemsOf(const fs::path& dir) {
    static const std::set<std::string> kExtensions = {".ogg", ".opus", ".mp3", ".wav", ".flac"};
    std::vector<fs::path> stems;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = Lower(entry.path().stem().string());
        if (!kExtensions.count(Lower(entry.path().extension().string()))) continue;
        const bool isStem = name == "song" || name == "guitar" || name == "rhythm" || name == "bass" ||
                            name == "keys" || name.rfind("vocals", 0) == 0 || name.rfind("drums", 0) == 0;
        if (isStem) stems.push_back(entry.path());
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

// Every stem summed into one stereo track, kept below full scale.
bool MixStems(const std::vector<fs::path>& stems, Pcm& mix, std::string* error) {
    for (const fs::path& stem : stems) {
        DecodedAudio audio;
        if (!DecodeAudioFile(stem, audio, error, mix.interleaved.empty() ? 0 : mix.sampleRate)) return false;
        if (mix.interleaved.empty()) mix.sampleRate = audio.sampleRate;
        if (audio.sampleRate != mix.sampleRate) {
            *error = stem.filename().string() + " is at " + std::to_string(audio.sampleRate) +
                     " Hz, the other stems at " + std::to_string(mix.sampleRate) + " Hz";
            return false;
        }
        if (audio.stereo.interleaved.size() > mix.interleaved.size())
            mix.interleaved.resize(audio.stereo.interleaved.size());
        for (size_t i = 0; i < audio.stereo.interleaved.size(); ++i)
            mix.interleaved[i] += audio.stereo.interleaved[i];
    }
    float peak = 0;
    for (float s : mix.interleaved) peak = std::max(peak, std::abs(s));
    if (peak > 0.98f)
        for (float& s : mix.interleaved) s *= 0.98f / peak;
    return true;
}

// Moves the audio so that the chart's tick 0 is the audio's time 0: `shiftSeconds` of audio that come
// before tick 0 are cut; a negative shift puts silence in front.
void AlignToChart(Pcm& pcm, double shiftSeconds) {
    const auto frames = static_cast<long long>(std::llround(std::abs(shiftSeconds) * pcm.sampleRate));
    if (shiftSeconds > 0) {
        const size_t samples = std::min(pcm.interleaved.size(), static_cast<size_t>(frames) * 2);
        pcm.interleaved.erase(pcm.interleaved.begin(),
                              pcm.interleaved.begin() + static_cast<std::ptrdiff_t>(samples));
    } else if (frames > 0) {
        pcm.interleaved.insert(pcm.interleaved.begin(), static_cast<size_t>(frames) * 2, 0.0f);
    }
}

// The song's album art as artwork, if the folder has a readable picture.
std::optional<std::string> AlbumArt(const fs::path& dir) {
    for (const char* name : {"album.png", "album.jpg", "album.jpeg"})
        if (auto bytes = ReadFile(dir / name))
            if (auto artwork = ArtworkFromPicture(*bytes)) return artwork;
    return std::nullopt;
}

int BeatsPerMinute(const GuitarChart& chart) {
    const double micros = chart.tempos.empty() ? 500000.0 : chart.tempos.front().microsecondsPerBeat;
    return static_cast<int>(std::lround(60e6 / micros));
}

std::string TitleCase(const std::string& part) {
    std::string s = part;
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

struct ReadSong {
    GuitarChart chart;
    double offsetSeconds = 0;
};

std::optional<ReadSong> ReadChartOf(const fs::path& dir, std::string* error) {
    if (auto text = ReadFile(dir / "notes.chart")) {
        auto song = ReadChartFile(*text, error);
        if (!song) {
            *error = "notes.chart is not readable: " + *error;
            return std::nullopt;
        }
        return ReadSong{std::move(song->chart), song->offsetSeconds};
    }
    if (auto bytes = ReadFile(dir / "notes.mid")) {
        auto chart = ReadMidiSong(*bytes, error);
        if (!chart) {
            *error = "notes.mid is not readable: " + *error;
            return std::nullopt;
        }
        return ReadSong{std::move(*chart), 0};
    }
    *error = "no chart (notes.chart or notes.mid)";
    return std::nullopt;
}

struct WrittenTrack {
    std::string identifier;
    std::string part;
    int difficulty = 0;
    size_t notes = 0;
};

class SongImport {
public:
    SongImport(const fs::path& dir, const SongImportOptions& options, const std::vector<WorldSource>& worlds)
        : dir_(dir), options_(options), worlds_(worlds) {}

    // The tracks written, or nothing with the reason; a refused song leaves nothing in the output folder.
    std::optional<std::vector<WrittenTrack>> Run(std::string* error) {
        const SongIni ini = SongIni::Parse(ReadFile(dir_ / "song.ini").value_or(""));
        const std::string title = ini.Text("name").value_or(dir_.filename().string());
        const std::string artist = ini.Text("artist").value_or("Unknown artist");
        const WorldSource* world = ChooseWorld(ini, error);
        if (!world) return std::nullopt;

        auto song = ReadChartOf(dir_, error);
        if (!song) return std::nullopt;
        if (song->chart.parts.empty()) return Refuse(error, "no guitar part in the chart");

        const std::vector<fs::path> stems = StemsOf(dir_);
        if (stems.empty()) return Refuse(error, "audio missing (no song.ogg or other stems)");
        Pcm music;
        if (!MixStems(stems, music, error)) return std::nullopt;
        const double shiftSeconds =
            static_cast<double>(ini.Number("delay", 0)) / 1000.0 + song->offsetSeconds;
        AlignToChart(music, shiftSeconds);
        if (music.interleaved.empty()) return Refuse(error, "the audio ends before the chart starts");

        ImportedMedia media;
        media.audioOgg = EncodeOggVorbis(music, 0.4f);
        const double previewSeconds =
            ini.Text("preview_start_time")
                ? static_cast<double>(ini.Number("preview_start_time", 0)) / 1000.0 - shiftSeconds
                : music.seconds() * 0.3;
        media.excerptOgg = EncodeOggVorbis(
            Excerpt(music, std::clamp(previewSeconds, 0.0, std::max(0.0, music.seconds() - 1)),
                    kExcerptSeconds),
            0.2f);
        if (media.audioOgg.empty() || media.excerptOgg.empty())
            return Refuse(error, "cannot encode the audio as Ogg Vorbis");
        const double audioSeconds = OggDurationSeconds(media.audioOgg);

        const std::string base = ImportIdentifier(title, dir_.filename().string());
        media.artworkPng = AlbumArt(dir_).value_or(PaintArtwork(world->palette, SeedOf(base)));
        std::vector<WrittenTrack> written;
        std::vector<ImportedTrack> tracks;
        for (const char* part : kPartNames) {
            auto found = song->chart.parts.find(part);
            if (found == song->chart.parts.end()) continue;
            const std::vector<ChartNote> notes = NotesOfPart(song->chart, found->second);
            if (notes.empty()) continue;
            ImportedTrack track{
                base + "_" + part, title + " (" + TitleCase(part) + ")", artist, Description(ini),
                world->worldId,    DifficultyFromDensity(notes),         ""};
            nlohmann::json chart =
                nlohmann::json::parse(ChartText(track.identifier, BeatsPerMinute(song->chart), notes));
            nlohmann::json sections = nlohmann::json::array();
            for (const SecondsRange& r : SpecialSectionsOfPart(song->chart, found->second))
                sections.push_back({{"startSeconds", r.startSeconds}, {"endSeconds", r.endSeconds}});
            chart["specialSections"] = sections;
            track.chartText = chart.dump(1) + "\n";
            if (auto problem = CheckChart(track.chartText, audioSeconds))
                return Refuse(error,
                              std::string(part) + " chart is not playable with the audio: " + *problem);
            written.push_back({track.identifier, part, track.difficulty, notes.size()});
            tracks.push_back(std::move(track));
        }
        if (tracks.empty()) return Refuse(error, "no guitar part with notes in the chart");
        if (!WriteImportedTracks(options_.outFolder, tracks, media, error)) return std::nullopt;
        return written;
    }

private:
    const WorldSource* ChooseWorld(const SongIni& ini, std::string* error) const {
        const std::string id =
            options_.worldId.empty() ? WorldOfGenre(ini.Text("genre").value_or("")) : options_.worldId;
        for (const WorldSource& w : worlds_)
            if (w.worldId == id) return &w;
        *error = "unknown world '" + id + "'";
        return nullptr;
    }

    static std::string Description(const SongIni& ini) {
        std::string text = "Imported guitar song";
        if (auto album = ini.Text("album")) text += " from " + *album;
        if (auto year = ini.Text("year")) text += " (" + *year + ")";
        if (auto genre = ini.Text("genre")) text += ", " + *genre;
        if (auto charter = ini.Text("charter")) text += ", charted by " + *charter;
        return text;
    }

    static std::nullopt_t Refuse(std::string* error, const std::string& why) {
        *error = why;
        return std::nullopt;
    }

    fs::path dir_;
    const SongImportOptions& options_;
    const std::vector<WorldSource>& worlds_;
};

}  // namespace

std::vector<fs::path> FindSongFolders(const std::vector<fs::path>& roots) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const fs::path& root : roots) {
        if (IsSongFolder(root)) {
            found.push_back(root);
            continue;
        }
        for (auto it =
                 fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && IsSongFolder(it->path())) {
                found.push_back(it->path());
                it.disable_recursion_pending();
            }
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<ChartNote> NotesOfPart(const GuitarChart& chart, const GuitarPart& part) {
    std::vector<ChartNote> notes;
    std::set<std::pair<int64_t, int>> taken;  // (tick, lane): an open strum never doubles a fretted gem
    for (const Gem& gem : part.gems) {
        const int lane = gem.fret == kOpenFret ? kMiddleLane : gem.fret;
        if (!taken.insert({gem.tick, lane}).second) continue;
        ChartNote note;
        note.offsetSeconds = chart.SecondsAt(gem.tick);
        note.lane = lane;
        const double hold = chart.SecondsAt(gem.tick + gem.sustainTicks) - note.offsetSeconds;
        note.isLong = hold >= kShortestHoldSeconds;
        note.longNoteDuration = note.isLong ? hold : 0;
        notes.push_back(note);
    }
    FitHoldsToLanes(notes);
    return notes;
}

std::vector<SecondsRange> SpecialSectionsOfPart(const GuitarChart& chart, const GuitarPart& part) {
    std::vector<SecondsRange> ranges;
    for (const Phrase& p : part.starPower)
        ranges.push_back({chart.SecondsAt(p.tick), chart.SecondsAt(p.tick + p.lengthTicks)});
    return ranges;
}

std::string WorldOfGenre(const std::string& genre) {
    const std::string g = Lower(genre);
    if (g.find("thrash") != std::string::npos) return "thrash_metal";
    if (g.find("power") != std::string::npos) return "power_metal";
    if (g.find("black") != std::string::npos) return "black_metal";
    if (g.find("djent") != std::string::npos || g.find("progressive") != std::string::npos) return "djent";
    if (g.find("death") != std::string::npos) return "melodeath";
    return "heavy_metal";
}

int RunSongImport(const SongImportOptions& options) {
    std::string error;
    auto worlds = ReadWorlds(options.sourceFolder, &error);
    if (!worlds) {
        std::fprintf(stderr, "riffline-content import-song: %s\n", error.c_str());
        return 1;
    }
    const std::vector<fs::path> songs = FindSongFolders(options.folders);
    if (songs.empty()) {
        std::fprintf(
            stderr,
            "riffline-content import-song: no song folder (with notes.chart, notes.mid or song.ini) found\n");
        return 1;
    }
    size_t imported = 0, tracks = 0;
    std::vector<std::string> refused;
    for (size_t i = 0; i < songs.size(); ++i) {
        const std::string name = songs[i].filename().string();
        auto written = SongImport(songs[i], options, *worlds).Run(&error);
        if (!written) {
            refused.push_back(name + ": " + error);
            std::fprintf(stderr, "riffline-content: [%zu/%zu] %s: refused: %s\n", i + 1, songs.size(),
                         name.c_str(), error.c_str());
            continue;
        }
        ++imported;
        tracks += written->size();
        std::string parts;
        for (const WrittenTrack& t : *written)
            parts += (parts.empty() ? "" : ", ") + t.part + " " + std::to_string(t.difficulty) + " (" +
                     std::to_string(t.notes) + " notes)";
        std::fprintf(stderr, "riffline-content: [%zu/%zu] %s: imported %s\n", i + 1, songs.size(),
                     name.c_str(), parts.c_str());
    }
    if (imported > 0 && !WriteUserCatalog(options.outFolder, &error)) {
        std::fprintf(stderr, "riffline-content import-song: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "riffline-content: imported %zu of %zu songs as %zu tracks into %s\n", imported,
                 songs.size(), tracks, options.outFolder.string().c_str());
    for (const std::string& r : refused) std::fprintf(stderr, "  refused %s\n", r.c_str());
    return refused.empty() ? 0 : 1;
}

}  // namespace content
