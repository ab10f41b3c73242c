// Checks the catalog a clean build produces (in the build folder's content/) and the import command.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "RifflineBuildPaths.h"
#include "content/AssetLoader.h"
#include "content/ContentIds.h"
#include "content/ContentRecords.h"
#include "content/TrackIdMasterList.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/audio/AudioClip.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/catalog/TextAsset.h"
#include "engine/render/Sprite.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "records/TrackData.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using Vellum::Music::Data::TrackData;

const fs::path BUILT = fs::path(RIFFLINE_BINARY_DIR) / "content";
const fs::path TOOL = fs::path(RIFFLINE_BINARY_DIR) / "tools" / "content" / "riffline-content";

// Completions are delivered through the main-thread queue, so the wait has to drain it, not just
// sleep. 60000 rounds of at least 1 ms give up after a minute or more. The assertion returns from
// this helper and not from the test, and a failed load is also done, so callers still have to
// check the result.
void WaitFor(const engine::CatalogHandle& h) {
    for (int i = 0; i < 60000 && !h.IsDone(); ++i) {
        engine::MainThreadQueue::Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine::MainThreadQueue::Drain();
    ASSERT_TRUE(h.IsDone());
}

class DemoCatalogTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // Skipping here, like a failed assertion in SetUp, keeps the test body from running, so
        // the tests can rely on an initialized catalog.
        if (!fs::exists(BUILT / "catalog.json")) GTEST_SKIP() << "the content target has not been built";
        ContentRecords::Register(catalog);
        // The record types are registered before the catalog is opened and asked for tracks or
        // worlds.
        ASSERT_TRUE(catalog.Initialize(BUILT.string()));
    }
    // Declared before the catalog because the catalog's initializer reads its path; it is also
    // destroyed after the catalog.
    testsupport::TempFolder cache;
    engine::ContentCatalog catalog{cache.path()};
};

TEST_F(DemoCatalogTest, EveryTrackIsPlayableAndTheCatalogHasItsShape) {
    std::vector<std::shared_ptr<const Track>> tracks;
    std::vector<std::shared_ptr<const World>> worlds;
    auto h = catalog.LoadAssets({ContentIds::TRACKS_LABEL, ContentIds::WORLDS_LABEL},
                                [&](const engine::LoadedAsset& a) {
                                    // One callback receives both kinds of record. As gives null
                                    // for the wrong type, so each asset lands in the list that
                                    // fits it.
                                    if (auto t = a.As<Track>()) tracks.push_back(t);
                                    if (auto w = a.As<World>()) worlds.push_back(w);
                                });
    WaitFor(h);
    ASSERT_TRUE(h.succeeded()) << h.error();
    std::set<std::string> worldIds;
    for (const auto& w : worlds) {
        worldIds.insert(w->worldId);
        EXPECT_TRUE(w->backgroundSprite && w->iconSprite && fs::exists(w->iconSprite->texture)) << w->worldId;
        EXPECT_EQ(w->isDebug, w->worldId == "debug");
    }
    EXPECT_EQ(worldIds, (std::set<std::string>{"free", "debug", "power_metal", "thrash_metal", "djent",
                                               "melodeath", "black_metal", "heavy_metal"}));
    ASSERT_GE(tracks.size(), 12u);
    std::map<std::string, int> perWorld;
    bool bigTiles = false, normalTiles = false, defaultTrack = false;
    for (const auto& t : tracks) {
        SCOPED_TRACE(t->identifier);
        ++perWorld[t->world->worldId];
        // Compares pointers, not contents: a track must share the very World object that was
        // loaded under the worlds label, not hold a second copy of it.
        EXPECT_EQ(t->world, *std::find_if(worlds.begin(), worlds.end(),
                                          [&](auto& w) { return w->worldId == t->world->worldId; }));
        EXPECT_TRUE(t->difficulty >= 1 && t->difficulty <= 10);
        // Difficulties 1 to 6 and 7 to 10 are two groups, and the catalog must hold at least one
        // track from each, as well as the default music track in the free world.
        bigTiles |= t->difficulty <= 6;
        normalTiles |= t->difficulty >= 7;
        defaultTrack |= t->identifier == ContentIds::DEFAULT_MUSIC_TRACK && t->world->worldId == "free";
        ASSERT_TRUE(t->artworkSprite);
        auto chart = TrackData::CreateTrackFromTextAsset(*t->trackDataText).ValueOr(nullptr);
        ASSERT_TRUE(chart);
        ASSERT_FALSE(chart->notes.empty());
        auto audio = catalog.LoadAsset(ContentIds::Audio(t->identifier));
        auto excerpt = catalog.LoadAsset(ContentIds::Excerpt(t->identifier));
        WaitFor(audio);
        WaitFor(excerpt);
        ASSERT_TRUE(audio.As<engine::AudioClip>() && excerpt.As<engine::AudioClip>());
        const double length = audio.As<engine::AudioClip>()->length();
        EXPECT_TRUE(length >= 60 && length <= 152) << length;
        // Starting from 0 also rejects a negative first offset. Equal offsets pass, so notes may
        // sound together.
        float previous = 0;
        for (const auto& n : chart->notes) {
            EXPECT_GE(n.offsetSeconds, previous);
            EXPECT_TRUE(n.lane >= 0 && n.lane <= 4);
            // A long note has to end within the audio, not just start there: one at 59 s lasting 2
            // s needs at least 61 s of audio. The duration of other note types is ignored.
            EXPECT_LE(n.offsetSeconds + (n.noteType == "long" ? n.longNoteDuration : 0), length);
            previous = n.offsetSeconds;
        }
    }
    // A world without tracks is inserted here with a count of 0 and fails the check. With eight
    // worlds this asks for at least 24 tracks in all.
    for (const auto& id : worldIds) EXPECT_GE(perWorld[id], 3) << id;
    EXPECT_TRUE(bigTiles && normalTiles && defaultTrack);

    // The lists, and every paid track in its world's list.
    auto master = catalog.LoadAsset("track_id_master_list");
    auto hints = catalog.LoadAsset("hint_list");
    WaitFor(master);
    WaitFor(hints);
    auto list = TrackIdMasterList::FromJson(master.As<engine::TextAsset>()->text);
    ASSERT_TRUE(list);
    for (const auto& t : tracks) {
        // The free and debug worlds have no list of their own; ReturnList would answer with the
        // power metal list, where their tracks need not appear.
        if (t->world->worldId == "free" || t->world->worldId == "debug") continue;
        const auto& ids = list->ReturnList(t->world.get());
        EXPECT_NE(std::find(ids.begin(), ids.end(), t->identifier), ids.end()) << t->identifier;
    }
    EXPECT_NE(hints.As<engine::TextAsset>()->text.find("TOOLTIP_LOADING_HINT1"), std::string::npos);
    // Follows the path from a shop item to its world: djent becomes unlock_world_djent, then
    // world_djent, which must be an entry of the catalog.
    EXPECT_TRUE(catalog.FindEntry(ContentIds::WorldAddressOfBundle(ContentIds::BundleItem("djent"))));
}

TEST_F(DemoCatalogTest, AssetLoaderHidesDebugRecordsAndOrdersWorlds) {
    for (bool debug : {false, true}) {
        engine::Runtime runtime;
        auto* loader = engine::GameObject::Create("loader")->AddComponent<AssetLoader>();
        loader->catalog = &catalog;
        // Before a load the getters return null. That differs from the answer for an unknown world
        // after loading, which is a valid but empty list.
        EXPECT_FALSE(loader->LoadedWorlds() || loader->LoadedTracks() ||
                     loader->GetTracksWithCategory("free"));
        loader->Load();  // and once more from Start, 0.2 s later: the second load replaces the first
        // Each round advances game time by 1/60 s, so the 0.2 s delay before the load from Start
        // is about 12 rounds, while the sleep gives the loading real time to proceed.
        for (int i = 0; i < 60000 && !loader->isLoaded; ++i) {
            runtime.Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(loader->isLoaded);
        // Set after loading has finished, yet it changes the results below: the debug records are
        // filtered when the lists are asked for, not when they are loaded.
        loader->isDebug = debug;
        auto worlds = *loader->LoadedWorlds();
        EXPECT_EQ(worlds.size(), debug ? 8u : 7u);
        // Neighbours may share an order value; the list just must not go down.
        for (size_t i = 1; i < worlds.size(); ++i) EXPECT_LE(worlds[i - 1]->order, worlds[i]->order);
        EXPECT_EQ(loader->GetTracksWithCategory("debug")->empty(), !debug);
        EXPECT_TRUE(loader->GetTracksWithCategory("no_such_world")->empty());
        auto tracks = *loader->LoadedTracks();
        for (const auto& t : tracks) EXPECT_TRUE(debug || !t->isDebug);
    }
}

// 16-bit mono WAV: a faint noise floor and short plucked notes starting at the given seconds.
void WriteClicks(const fs::path& file, const std::vector<double>& at, double seconds) {
    const int rate = 44100;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate), 0);
    // A fixed seed gives the same noise, and so the same file, on every run.
    uint32_t noise = 12345;
    for (auto& s : samples) {
        noise = noise * 1664525u + 1013904223u;
        // The top 7 bits give 0 to 127, shifted to -64 to 63: faint beside a pluck that starts
        // near 20000, and small enough that adding the two stays within 16 bits.
        s = static_cast<int16_t>(static_cast<int>(noise >> 25) - 64);
    }
    // Each pluck covers 2000 samples, about 45 ms, so a start time must leave that much room
    // before the end of the file. Plucks set closer together than that would add up and could
    // overflow.
    for (double t : at)
        for (int i = 0; i < 2000; ++i)
            samples[static_cast<size_t>(t * rate) + i] +=
                static_cast<int16_t>(20000 * std::exp(-i / 400.0) * std::sin(i * 0.35));
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, plus 2 bytes per sample.
    u32(36 + static_cast<uint32_t>(samples.size() * 2));
    out << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(static_cast<uint32_t>(samples.size() * 2));
    out.write(reinterpret_cast<const char*>(samples.data()),
              static_cast<std::streamsize>(samples.size() * 2));
}

// The value from std::system is a status whose layout depends on the platform, so callers compare
// it with 0 and nothing else.
int RunTool(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

TEST(ImportTest, ClicksBecomeNotesAtTheirOnsetsAndBadSourcesAreRefused) {
    if (!fs::exists(TOOL)) GTEST_SKIP() << "riffline-content has not been built";
    testsupport::TempFolder folder;
    std::vector<double> clicks;
    // Gives 24 clicks, from 1.0 to 18.25 s. Steps of 0.75 are exact in binary, so no rounding
    // error builds up, and the last pluck ends well inside the 21 s file.
    for (double t = 1.0; t < 19; t += 0.75) clicks.push_back(t);
    WriteClicks(folder.path() / "clicks.wav", clicks, 21);
    const std::string tool = TOOL.string(), out = (folder.path() / "user").string();
    const std::string base = tool + " import " + (folder.path() / "clicks.wav").string() +
                             " --title 'My Clicks' --artist Me --out " + out;
    struct Case {
        std::string command;
        bool ok;
    };
    // Refused are an unknown world, a missing source file and a difficulty above 10. The last case
    // has to succeed, because the rest of the test reads the catalog it writes.
    for (const Case& c :
         {Case{base + " --world nowhere", false},
          Case{tool + " import /no/such.wav --world free --title T --artist A --out " + out, false},
          Case{base + " --world free --difficulty 11", false},
          Case{base + " --world free --difficulty 6", true}})
        EXPECT_EQ(RunTool(c.command) == 0, c.ok) << c.command;

    engine::Log::SetEchoToStderr(false);
    testsupport::TempFolder cache;
    engine::ContentCatalog catalog(cache.path());
    ContentRecords::Register(catalog);
    ASSERT_TRUE(catalog.Initialize(BUILT.string()));
    ASSERT_TRUE(catalog.AddCatalog(out));  // the player's content joins the demo catalog
    std::shared_ptr<const Track> track;
    auto h =
        ContentRecords::FindTrack(catalog, "my_clicks", [&](std::shared_ptr<const Track> t) { track = t; });
    WaitFor(h);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->world->worldId, "free");
    auto chart = TrackData::CreateTrackFromTextAsset(*track->trackDataText).ValueOr(nullptr);
    ASSERT_TRUE(chart);
    // One note per click, no more and no fewer; this must hold before the loop indexes the notes
    // by click.
    ASSERT_EQ(chart->notes.size(), clicks.size());
    for (size_t i = 0; i < clicks.size(); ++i)
        EXPECT_NEAR(chart->notes[i].offsetSeconds, clicks[i], 0.012) << i;

    // A hand-edited chart with a note beyond the audio's end is refused when building.
    std::ofstream(folder.path() / "user" / "tracks" / "my_clicks" / "chart.json")
        << R"({"identifier":"my_clicks","bpm":0,"notes":[{"offsetSeconds":99.0,"lane":1,"noteType":"short"}]})";
    // The note at 99 s lies far beyond the 21 s of audio. The temporary stream above is closed at
    // the end of its statement, so the tool reads the complete chart.
    EXPECT_NE(RunTool(tool + " build --out " + (folder.path() / "built").string() + " --user-content " + out),
              0);
}

}  // namespace
