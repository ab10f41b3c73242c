#include <cmath>
#include "ContentBuilder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ChartMaker.h"
#include "Files.h"
#include "MusicRenderer.h"
#include "OggVorbisWriter.h"
#include "Score.h"
#include "engine/catalog/PackFile.h"
#include "engine/catalog/Sha256.h"

namespace content {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// What one build worker may hold at most: its synthesizer with the whole soundfont loaded (142 MiB), a
// track's rendered sound and its encodings.
constexpr int64_t WORKER_BYTES = int64_t{256} << 20;

// The memory the system can still give (MemAvailable), or 0 when it cannot tell.
int64_t AvailableMemoryBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line))
        if (line.rfind("MemAvailable:", 0) == 0) return std::atoll(line.c_str() + 13) * 1024;
    return 0;
}

// Changing how music is rendered or encoded changes this, so cached renders are made again.
constexpr const char* RENDER_REVISION = "render-3";
constexpr double EXCERPT_SECONDS = 15.0;
constexpr double SHORTEST_TRACK_SECONDS = 60.0, LONGEST_TRACK_SECONDS = 150.0;

const std::set<std::string> PAID_WORLDS = {"power_metal", "thrash_metal", "djent",
                                           "melodeath",   "black_metal",  "heavy_metal"};
const std::map<std::string, std::string> MASTER_LIST_FIELDS = {
    {"power_metal", "powerMetalList"}, {"thrash_metal", "thrashMetalList"}, {"djent", "djentList"},
    {"melodeath", "melodeathList"},    {"black_metal", "blackMetalList"},   {"heavy_metal", "heavyMetalList"}};

Rgb ColorOf(const json& j, Rgb fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

struct Asset {
    std::string address;
    std::string type;  // world, track, text, clip, sprite
    std::vector<std::string> labels;
    std::string entry;
    std::vector<std::string> dependencies;
    std::string bytes;
};

struct PackPlan {
    std::string name;
    std::vector<Asset> assets;
};

// Writes every pack under outFolder/packs (named by hash), the catalog and its hash; removes packs the
// catalog no longer names. False with the reason on a write failure.
bool WriteCatalog(const fs::path& outFolder, const std::vector<PackPlan>& plans, std::string* error) {
    json packs = json::array(), assets = json::array();
    std::set<std::string> keep;
    for (const PackPlan& plan : plans) {
        engine::PackWriter writer;
        for (const Asset& a : plan.assets) {
            if (!writer.Add(a.entry, a.bytes)) {
                *error = "pack " + plan.name + ": entry name '" + a.entry + "' is not plain or used twice";
                return false;
            }
            assets.push_back({{"address", a.address},
                              {"type", a.type},
                              {"labels", a.labels},
                              {"pack", plan.name},
                              {"entry", a.entry},
                              {"dependencies", a.dependencies}});
        }
        std::string bytes = writer.Finish();
        std::string hash = engine::Sha256::HexOf(bytes);
        std::string file = plan.name + "-" + hash.substr(0, 16) + ".pack";
        keep.insert(file);
        fs::path path = outFolder / "packs" / file;
        std::error_code ec;
        if (!(fs::exists(path, ec) && fs::file_size(path, ec) == bytes.size()) && !WriteFile(path, bytes)) {
            *error = "cannot write " + path.string();
            return false;
        }
        packs.push_back({{"name", plan.name}, {"location", "packs/" + file}, {"size", bytes.size()}, {"hash", hash}});
    }
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(outFolder / "packs", ec))
        if (e.path().extension() == ".pack" && !keep.count(e.path().filename().string())) fs::remove(e.path(), ec);
    std::string catalog = json{{"format", 1}, {"packs", packs}, {"assets", assets}}.dump(1) + "\n";
    if (!WriteFile(outFolder / "catalog.json", catalog) ||
        !WriteFile(outFolder / "catalog.hash", engine::Sha256::HexOf(catalog) + "\n")) {
        *error = "cannot write the catalog in " + outFolder.string();
        return false;
    }
    return true;
}

std::vector<std::string> Labels(std::initializer_list<const char*> extra) {
    std::vector<std::string> labels{"content"};
    for (const char* l : extra) labels.emplace_back(l);
    return labels;
}

json WorldRecord(const WorldSource& w) {
    return {{"worldId", w.worldId},
            {"worldDisplayName", w.worldDisplayName},
            {"order", w.order},
            {"isDebug", w.isDebug},
            {"showRibbon", w.showRibbon},
            {"ribbonText", w.ribbonText},
            {"ribbonColor", w.ribbonColor},
            {"backgroundSprite", "background_" + w.worldId},
            {"iconSprite", "badge_" + w.worldId}};
}

// One track, ready to pack.
struct BuiltTrack {
    std::string identifier;
    std::string worldId;
    json record;
    std::string chart, audio, excerpt, artwork;
};

void AddTrack(PackPlan& plan, const BuiltTrack& t) {
    const std::string& id = t.identifier;
    plan.assets.push_back({"track_record_" + id, "track", Labels({"tracks"}), "track_record_" + id + ".json",
                           {"world_" + t.worldId, "chart_" + id, "artwork_" + id}, t.record.dump(1)});
    plan.assets.push_back({"chart_" + id, "text", Labels({"charts"}), "chart_" + id + ".json", {}, t.chart});
    plan.assets.push_back({"audio_" + id, "clip", Labels({"audio"}), "audio_" + id + ".ogg", {}, t.audio});
    plan.assets.push_back({"excerpt_" + id, "clip", Labels({"excerpts"}), "excerpt_" + id + ".ogg", {}, t.excerpt});
    plan.assets.push_back({"artwork_" + id, "sprite", Labels({"artwork"}), "artwork_" + id + ".png", {}, t.artwork});
}

// Reads the imported tracks of a user content folder (tracks/<id>/track.json and its files).
bool ReadUserTracks(const fs::path& folder, std::vector<BuiltTrack>& out, std::string* error) {
    std::error_code ec;
    if (!fs::is_directory(folder / "tracks", ec)) return true;
    std::vector<fs::path> dirs;
    for (const auto& e : fs::directory_iterator(folder / "tracks", ec))
        if (e.is_directory()) dirs.push_back(e.path());
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& dir : dirs) {
        auto recordText = ReadFile(dir / "track.json");
        if (!recordText) continue;
        json record = json::parse(*recordText, nullptr, false);
        if (!record.is_object() || !record.value("identifier", json()).is_string() ||
            !record.value("world", json()).is_string()) {
            *error = (dir / "track.json").string() + ": not a track record";
            return false;
        }
        BuiltTrack t;
        t.identifier = record["identifier"].get<std::string>();
        if (!engine::PackFile::IsPlainName(t.identifier)) {
            *error = (dir / "track.json").string() + ": identifier '" + t.identifier + "' is not a plain name";
            return false;
        }
        std::string world = record["world"].get<std::string>();
        t.worldId = world.rfind("world_", 0) == 0 ? world.substr(6) : world;
        auto chart = ReadFile(dir / "chart.json");
        auto audio = ReadFile(dir / "audio.ogg");
        auto excerpt = ReadFile(dir / "excerpt.ogg");
        auto artwork = ReadFile(dir / "artwork.png");
        if (!chart || !audio || !excerpt || !artwork) {
            *error = dir.string() + ": an imported track needs chart.json, audio.ogg, excerpt.ogg and artwork.png";
            return false;
        }
        double seconds = OggDurationSeconds(*audio);
        if (seconds <= 0) {
            *error = (dir / "audio.ogg").string() + ": not Ogg Vorbis audio";
            return false;
        }
        if (auto problem = CheckChart(*chart, seconds)) {
            *error = (dir / "chart.json").string() + ": " + *problem;
            return false;
        }
        record["world"] = "world_" + t.worldId;
        record["trackDataText"] = "chart_" + t.identifier;
        record["artworkSprite"] = "artwork_" + t.identifier;
        t.record = record;
        t.chart = *chart;
        t.audio = *audio;
        t.excerpt = *excerpt;
        t.artwork = *artwork;
        out.push_back(std::move(t));
    }
    return true;
}

}  // namespace

double OggDurationSeconds(const std::string& bytes) {
    size_t id = bytes.find("\x01vorbis");
    if (bytes.compare(0, 4, "OggS") != 0 || id == std::string::npos || id + 16 > bytes.size()) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    uint32_t rate = b[id + 12] | b[id + 13] << 8 | b[id + 14] << 16 | uint32_t(b[id + 15]) << 24;
    size_t last = bytes.rfind("OggS");
    if (rate == 0 || last == std::string::npos || last + 14 > bytes.size()) return 0;
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | b[last + 6 + i];
    return static_cast<double>(granule) / rate;
}

std::optional<std::vector<WorldSource>> ReadWorlds(const fs::path& sourceFolder, std::string* error) {
    std::vector<WorldSource> worlds;
    std::error_code ec;
    if (!fs::is_directory(sourceFolder / "worlds", ec)) {
        *error = "no worlds folder in " + sourceFolder.string();
        return std::nullopt;
    }
    for (const auto& e : fs::directory_iterator(sourceFolder / "worlds", ec)) {
        if (!e.is_directory()) continue;
        auto text = ReadFile(e.path() / "world.json");
        if (!text) continue;
        json j = json::parse(*text, nullptr, false);
        if (!j.is_object() || !j.value("worldId", json()).is_string()) {
            *error = (e.path() / "world.json").string() + ": not a world record";
            return std::nullopt;
        }
        WorldSource w;
        w.worldId = j["worldId"];
        if (w.worldId != e.path().filename().string() || !engine::PackFile::IsPlainName(w.worldId)) {
            *error = (e.path() / "world.json").string() + ": worldId must be the folder's name";
            return std::nullopt;
        }
        w.worldDisplayName = j.value("worldDisplayName", w.worldId);
        w.order = j.value("order", 0);
        w.isDebug = j.value("isDebug", false);
        w.showRibbon = j.value("showRibbon", false);
        w.ribbonText = j.value("ribbonText", "");
        if (j.contains("ribbonColor") && j["ribbonColor"].is_array() && j["ribbonColor"].size() == 4)
            for (int i = 0; i < 4; ++i) w.ribbonColor[i] = j["ribbonColor"][i].get<float>();
        const json& p = j.value("palette", json::object());
        w.palette.dark = ColorOf(p.value("dark", json()), w.palette.dark);
        w.palette.main = ColorOf(p.value("main", json()), w.palette.main);
        w.palette.light = ColorOf(p.value("light", json()), w.palette.light);
        w.palette.sides = std::clamp(p.value("sides", 6), 3, 12);
        worlds.push_back(w);
    }
    std::sort(worlds.begin(), worlds.end(), [](const WorldSource& a, const WorldSource& b) {
        return a.order != b.order ? a.order < b.order : a.worldId < b.worldId;
    });
    return worlds;
}

bool WriteUserCatalog(const fs::path& userFolder, std::string* error) {
    std::vector<BuiltTrack> tracks;
    if (!ReadUserTracks(userFolder, tracks, error)) return false;
    std::vector<PackPlan> plans;
    for (const BuiltTrack& t : tracks) {
        PackPlan plan{"user_" + t.identifier, {}};
        AddTrack(plan, t);
        plans.push_back(std::move(plan));
    }
    return WriteCatalog(userFolder, plans, error);
}

int RunBuild(const BuildOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "riffline-content: %s\n", why.c_str());
        return 1;
    };
    auto worlds = ReadWorlds(options.sourceFolder, &error);
    if (!worlds) return fail(error);
    std::map<std::string, const WorldSource*> worldById;
    for (const WorldSource& w : *worlds) worldById[w.worldId] = &w;

    // Scores, by world and file name.
    struct Job {
        const WorldSource* world;
        std::string scoreText;
        Score score;
        std::string hash;
        BuiltTrack built;
        std::string error;
    };
    std::vector<Job> jobs;
    std::set<std::string> identifiers;
    for (const WorldSource& w : *worlds) {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(options.sourceFolder / "worlds" / w.worldId, ec))
            if (e.path().extension() == ".score") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            Job job;
            job.world = &w;
            auto text = ReadFile(file);
            std::string id = file.stem().string();
            if (!text) return fail("cannot read " + file.string());
            auto score = ParseScore(id, *text, &error);
            if (!score) return fail(file.string() + ": " + error);
            if (!engine::PackFile::IsPlainName(id)) return fail(file.string() + ": the file name is not a plain identifier");
            if (!identifiers.insert(id).second) return fail(file.string() + ": identifier '" + id + "' is used twice");
            if (score->lengthSeconds < SHORTEST_TRACK_SECONDS || score->lengthSeconds > LONGEST_TRACK_SECONDS)
                return fail(file.string() + ": the track lasts " + std::to_string(score->lengthSeconds) +
                            " s; demo tracks last 60 to 150 s");
            if (w.isDebug) score->isDebug = true;
            job.scoreText = *text;
            job.score = std::move(*score);
            job.hash = engine::Sha256::HexOf(std::string(RENDER_REVISION) + "\n" + options.soundfont + "\n" + *text)
                           .substr(0, 24);
            jobs.push_back(std::move(job));
        }
    }

    // Render (or reuse a render of the same score), encode, chart and paint, one track per thread at a time.
    const fs::path work = options.outFolder / ".work";
    std::error_code ec;
    fs::create_directories(work, ec);
    unsigned threads = options.jobs > 0 ? static_cast<unsigned>(options.jobs)
                                        : std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    // No more workers than the memory there is for them (each holds a synthesizer and a track's sound).
    if (const int64_t available = AvailableMemoryBytes(); available > 0)
        threads = std::min<unsigned>(threads, static_cast<unsigned>(std::max<int64_t>(1, available / WORKER_BYTES)));
    threads = std::min<unsigned>(threads, std::max<size_t>(1, jobs.size()));
    std::atomic<size_t> next{0}, done{0};
    std::mutex printing;
    auto worker = [&] {
        std::unique_ptr<MusicRenderer> renderer;
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& job = jobs[i];
            const Score& s = job.score;
            const fs::path audioPath = work / (s.identifier + "-" + job.hash + ".ogg");
            const fs::path excerptPath = work / (s.identifier + "-" + job.hash + "-excerpt.ogg");
            auto audio = ReadFile(audioPath);
            auto excerpt = ReadFile(excerptPath);
            bool rendered = false;
            if (!audio || !excerpt) {
                if (!renderer) {
                    renderer = std::make_unique<MusicRenderer>();
                    if (!renderer->Open(options.soundfont, &job.error)) {
                        renderer.reset();
                        continue;
                    }
                }
                Pcm pcm = renderer->Render(s);
                audio = EncodeOggVorbis(pcm, 0.1f);
                excerpt = EncodeOggVorbis(Excerpt(pcm, s.excerptStartSeconds, EXCERPT_SECONDS), 0.1f);
                if (audio->empty() || excerpt->empty() || !WriteFile(audioPath, *audio) ||
                    !WriteFile(excerptPath, *excerpt)) {
                    job.error = "cannot encode or store the audio of " + s.identifier;
                    continue;
                }
                rendered = true;
            }
            BuiltTrack& t = job.built;
            t.identifier = s.identifier;
            t.worldId = job.world->worldId;
            t.audio = std::move(*audio);
            t.excerpt = std::move(*excerpt);
            const double audioSeconds = OggDurationSeconds(t.audio);
            t.chart = ChartText(s.identifier, s.bpm, MakeChart(OnsetsOfScore(s), s.difficulty));
            if (auto problem = CheckChart(t.chart, audioSeconds)) {
                job.error = s.identifier + ": " + *problem;
                continue;
            }
            t.artwork = PaintArtwork(job.world->palette, SeedOf(s.identifier));
            t.record = {{"identifier", s.identifier},
                        {"title", s.title},
                        {"artist", s.artist},
                        {"level", s.level},
                        {"difficulty", s.difficulty},
                        {"description", s.description},
                        {"link", s.link},
                        {"isDebug", s.isDebug},
                        {"bpm", s.bpm},
                        {"world", "world_" + t.worldId},
                        {"trackDataText", "chart_" + s.identifier},
                        {"artworkSprite", "artwork_" + s.identifier}};
            std::lock_guard lock(printing);
            std::fprintf(stderr, "riffline-content: [%zu/%zu] %s %s (%.1f s)\n", ++done, jobs.size(),
                         rendered ? "rendered" : "reused", s.identifier.c_str(), audioSeconds);
        }
    };
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    for (const Job& job : jobs)
        if (!job.error.empty()) return fail(job.error);

    // Tracks a player imported join the catalog too.
    std::vector<BuiltTrack> userTracks;
    for (const fs::path& folder : options.userContentFolders)
        if (!ReadUserTracks(folder, userTracks, &error)) return fail(error);
    for (const BuiltTrack& t : userTracks) {
        if (!worldById.count(t.worldId)) return fail("imported track " + t.identifier + ": unknown world '" + t.worldId + "'");
        if (!identifiers.insert(t.identifier).second)
            return fail("imported track " + t.identifier + ": the identifier is already used");
    }

    // The master list of paid tracks must name exactly the paid worlds' tracks (the menus rely on it).
    auto masterText = ReadFile(options.sourceFolder / "lists" / "track_id_master_list.json");
    auto hintText = ReadFile(options.sourceFolder / "lists" / "hint_list.json");
    if (!masterText || !hintText) return fail("lists/track_id_master_list.json and lists/hint_list.json are required");
    json master = json::parse(*masterText, nullptr, false);
    json hints = json::parse(*hintText, nullptr, false);
    if (!master.is_object() || !hints.is_object() || !hints.value("allHints", json()).is_array())
        return fail("the lists are not valid JSON records");
    for (const auto& [worldId, field] : MASTER_LIST_FIELDS) {
        std::set<std::string> listed;
        for (const auto& id : master.value(field, json::array())) listed.insert(id.get<std::string>());
        std::set<std::string> actual;
        for (const Job& job : jobs)
            if (job.world->worldId == worldId) actual.insert(job.score.identifier);
        if (listed != actual)
            return fail("lists/track_id_master_list.json: " + field + " must list exactly the tracks of " + worldId);
    }

    std::vector<PackPlan> plans;
    PackPlan common{"common", {}};
    common.assets.push_back({"track_id_master_list", "text", Labels({"lists"}), "track_id_master_list.json", {}, *masterText});
    common.assets.push_back({"hint_list", "text", Labels({"lists"}), "hint_list.json", {}, *hintText});
    plans.push_back(std::move(common));
    for (const WorldSource& w : *worlds) {
        PackPlan plan{"world_" + w.worldId, {}};
        plan.assets.push_back({"world_" + w.worldId, "world", Labels({"worlds"}), "world_" + w.worldId + ".json",
                               {"background_" + w.worldId, "badge_" + w.worldId}, WorldRecord(w).dump(1)});
        plan.assets.push_back({"background_" + w.worldId, "sprite", Labels({"backgrounds"}),
                               "background_" + w.worldId + ".png", {}, PaintBackground(w.palette, SeedOf(w.worldId))});
        plan.assets.push_back({"badge_" + w.worldId, "sprite", Labels({"badges"}), "badge_" + w.worldId + ".png", {},
                               PaintBadge(w.palette)});
        for (const Job& job : jobs)
            if (job.world == &w) AddTrack(plan, job.built);
        plans.push_back(std::move(plan));
    }
    if (!userTracks.empty()) {
        PackPlan user{"user_tracks", {}};
        for (const BuiltTrack& t : userTracks) AddTrack(user, t);
        plans.push_back(std::move(user));
    }
    if (!WriteCatalog(options.outFolder, plans, &error)) return fail(error);
    // What the title service needs to grade each track: note count, long notes and their hold time, where
    // the last note ends (no play is shorter) and the most notes in any 13 s (what one 10 s special period
    // can cover, with 1.5 s of hit window on either side).
    json entries = json::array();
    for (const Job& job : jobs) {
        json chart = json::parse(job.built.chart, nullptr, false);
        int notes = 0, holds = 0;
        double holdSeconds = 0, lengthSeconds = 0;
        std::vector<double> times;
        for (const json& n : chart.value("notes", json::array())) {
            ++notes;
            const double at = n.value("offsetSeconds", 0.0);
            double end = at;
            times.push_back(at);
            if (n.value("noteType", "") == "long") {
                ++holds;
                holdSeconds += n.value("longNoteDuration", 0.0);
                end += n.value("longNoteDuration", 0.0);
            }
            lengthSeconds = std::max(lengthSeconds, end);
        }
        std::sort(times.begin(), times.end());
        std::size_t windowNotes = 0;
        for (std::size_t first = 0, last = 0; first < times.size(); ++first) {
            while (last < times.size() && times[last] <= times[first] + 13.0) ++last;
            windowNotes = std::max(windowNotes, last - first);
        }
        entries.push_back({{"id", job.score.identifier}, {"noteCount", notes}, {"holdCount", holds},
                           {"totalHoldSeconds", std::round(holdSeconds * 1000) / 1000},
                           {"lengthSeconds", std::floor(lengthSeconds * 1000) / 1000},
                           {"specialWindowNotes", windowNotes}});
    }
    if (!WriteFile(options.outFolder / "title-tracks.json", json{{"tracks", entries}}.dump(1)))
        return fail("cannot write title-tracks.json into " + options.outFolder.string());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "riffline-content: built %zu worlds, %zu tracks into %s in %.1f s\n", worlds->size(),
                 jobs.size() + userTracks.size(), options.outFolder.string().c_str(), seconds);
    return 0;
}

}  // namespace content
