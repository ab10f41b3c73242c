// Whole plays recorded and played back through the real "Game" scene: the playback reaches exactly the
// recorded result, hit by hit, at any frame rate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "app/Autoplay.h"
#include "backend/PendingResults.h"
#include "core/AssetPaths.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "core/SharedAssets.h"
#include "core/Stats.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "gameplay/Conductor.h"
#include "gameplay/ShakeDetector.h"
#include "gameplay/replay/LastPlay.h"
#include "gameplay/replay/Replay.h"
#include "kit/GameLayout.h"

namespace {

using Vellum::Music::Replay;
using Vellum::Music::ReplayEventKind;

std::string ReadChart(const char* name) {
    std::ifstream in(AssetPaths::Root() / "charts" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plays `replay` on `chart` at each frame rate and expects the recorded run's JSON every time.
void ExpectSamePlayback(const Autoplay::Result& recorded, const std::string& chart,
                        std::initializer_list<double> rates) {
    ASSERT_TRUE(recorded.replay);
    for (double fps : rates) {
        SCOPED_TRACE(fps);
        Autoplay::Options playback;
        playback.chartText = chart;
        playback.replay = recorded.replay;
        playback.fps = fps;
        const Autoplay::Result r = Autoplay::Run(playback);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.score, recorded.score);
        EXPECT_EQ(r.maxStreak, recorded.maxStreak);
        EXPECT_EQ((std::vector<int>{r.perfect, r.good, r.fair, r.missed}),
                  (std::vector<int>{recorded.perfect, recorded.good, recorded.fair, recorded.missed}));
        // Every hit's precision and signed offset too, to the last bit.
        EXPECT_TRUE(r.ToJson() == recorded.ToJson());
        EXPECT_EQ(r.scoreExact, recorded.scoreExact);
        EXPECT_EQ(r.healthPoint, recorded.healthPoint);
    }
}

class ReplayPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
};

TEST_F(ReplayPlaybackTest, AJitteredPlayRecordedAtSixtyFpsPlaysBackIdenticallyAtThirtySixtyAndOneFortyFour) {
    const std::string chart = ReadChart("sample_riff.json");
    Autoplay::Options human;
    human.chartText = chart;
    human.pressJitterSeconds = 0.2;  // wide enough for good and fair hits and a miss, long notes included
    human.seed = 9;
    human.audioOffsetMs = 23;
    const Autoplay::Result recorded = Autoplay::Run(human);
    ASSERT_EQ(recorded.error, "");
    ASSERT_TRUE(recorded.replay);
    EXPECT_GT(recorded.good, 0);
    EXPECT_GT(recorded.fair, 0);
    EXPECT_GT(recorded.missed, 0);
    // The recording holds what the play reached, and reads back from its bytes unchanged.
    EXPECT_EQ(recorded.replay->score, recorded.score);
    EXPECT_EQ(recorded.replay->perfect, recorded.perfect);
    EXPECT_EQ(recorded.replay->audioOffsetSeconds, 0.023);
    auto reread = Replay::Parse(recorded.replay->Serialize());
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, *recorded.replay);
    ExpectSamePlayback(recorded, chart, {30.0, 60.0, 144.0});
}

TEST_F(ReplayPlaybackTest, ThePlaybackKeepsTheSpecialModeAsRecordedThroughAPauseThatOutlastsIt) {
    // Special mode runs out on game time, which a pause does not stop: the played-back run, which never
    // pauses, must still end it where the recorded play's ended.
    const std::string chart = ReadChart("sample_riff.json");
    const int maxMana = scenes::GameLayout::Shipped().maxManaPoint;
    int requests = 0;
    int64_t pauseAt = -1;
    Autoplay::Options human;
    human.chartText = chart;
    human.pressJitterSeconds = 0.06;
    human.seed = 4;
    human.fps = 144;
    human.afterFrame = [&](int64_t frame, engine::Runtime&) {
        auto* c = Vellum::Music::Conductor::Instance();
        if (!c || !c->isStartedTrack) return;
        if (pauseAt < 0 && Quillon::SO::SharedAssets::Int("manaPoint")->value >= maxMana) {
            engine::GameObject* health = engine::SceneManager::ActiveScene()->FindRootObject("HealthManager");
            ASSERT_NE(health, nullptr);
            health->GetComponent<ShakeDetector>()->RequestSpecial();
            ++requests;
            pauseAt = frame + 144;  // a second into the special mode
        }
        if (pauseAt < 0) return;
        if (frame == pauseAt) c->Pause();
        if (frame == pauseAt + 144 * 12) c->Pause();  // twelve seconds later: the mode has run out
    };
    const Autoplay::Result recorded = Autoplay::Run(human);
    ASSERT_EQ(recorded.error, "");
    ASSERT_EQ(requests, 1);
    ASSERT_TRUE(recorded.replay);
    int ends = 0;
    for (const auto& e : recorded.replay->events) ends += e.kind == ReplayEventKind::SPECIAL_END;
    EXPECT_EQ(ends, 1);
    ExpectSamePlayback(recorded, chart, {30.0, 60.0});
}

TEST_F(ReplayPlaybackTest, AReplayOfAnotherChartIsRefusedBeforeAnyFrameWithAMessageThatSaysSo) {
    Autoplay::Options bot;
    bot.chartText = ReadChart("debug_track.json");
    const Autoplay::Result recorded = Autoplay::Run(bot);
    ASSERT_EQ(recorded.error, "");
    Autoplay::Options playback;
    playback.chartText = ReadChart("sample_riff.json");
    playback.replay = recorded.replay;
    const Autoplay::Result r = Autoplay::Run(playback);
    EXPECT_NE(r.error.find("recorded on another chart"), std::string::npos) << r.error;
    EXPECT_EQ(r.frames, 0);
}

TEST_F(ReplayPlaybackTest, AWatchedReplayIsNeverSubmittedNorKeptAsABestAndItsResultIsTheLastPlay) {
    std::random_device rd;
    const auto folder =
        std::filesystem::temp_directory_path() / ("riffline-replay-save-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    SaveData::Open(folder);
    Autoplay::Options bot;
    bot.chartText = ReadChart("debug_track.json");
    bot.pressJitterSeconds = 0.05;
    const Autoplay::Result recorded = Autoplay::Run(bot);
    ASSERT_EQ(recorded.error, "");
    ASSERT_TRUE(recorded.replay);
    const std::string key = "stats_" + recorded.replay->trackIdentifier;
    // The player's own play: kept as the best and queued for the service (there is none here).
    ASSERT_TRUE(SaveData::Store().HasKey(key));
    ASSERT_EQ(PendingResults::Load().size(), 1u);
    // A lower best than the replay's, which a kept result would replace.
    const std::string lowBest = Stats(recorded.replay->trackIdentifier, 1, -1, 1, 1, 0, 0, 0).ToJson();
    SaveData::Store().SaveString(key, lowBest);

    Autoplay::Options playback;
    playback.chartText = bot.chartText;
    playback.replay = recorded.replay;
    const Autoplay::Result r = Autoplay::Run(playback);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.score, recorded.score);
    EXPECT_EQ(SaveData::Store().LoadString(key, ""), lowBest);
    EXPECT_FALSE(GameManager::Instance() && GameManager::Instance()->isNewHighestScore);
    EXPECT_EQ(PendingResults::Load().size(), 1u) << "nothing more was queued";
    EXPECT_EQ(Vellum::Music::LastPlay::TheReplay(), recorded.replay);
    EXPECT_EQ(Vellum::Music::LastPlay::Hits().size(), r.timingOffsetsMs.size());
    SaveData::Close();
    std::filesystem::remove_all(folder);
    Vellum::Music::LastPlay::Clear();
}

}  // namespace
