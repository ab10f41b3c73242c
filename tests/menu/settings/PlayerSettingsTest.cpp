// The player's settings applied at start: volumes reach the real mixer, the language survives a restart,
// key bindings rebound in the menu are the keys of the next play, and the timing offsets reach judgement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/Autoplay.h"
#include "core/AssetPaths.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Key.h"
#include "engine/runtime/Runtime.h"
#include "menu/settings/PlayerActionSet.h"
#include "menu/settings/PlayerSettings.h"
#include "scenes/GameSceneFixture.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"

namespace {

using testsupport::TempFolder;

// Restores what the tests change in the process-wide mixer and localization.
class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
    void TearDown() override {
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        if (SaveData::IsOpen()) SaveData::Close();
    }
};

// The peak of a block of the mixer's output while a full-scale tone plays on the music group.
float PeakOfMusic() {
    engine::AudioMixer& mixer = engine::AudioSystem::Get().mixer();
    std::vector<float> tone(2 * 4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::sin(static_cast<float>(i - i % 2) * 0.03f) * 0.5f;  // both channels alike
    auto clip = engine::AudioClip::Create("tone", mixer.outputSampleRate(), 2, std::move(tone));
    const int voice = mixer.AcquireVoice();
    mixer.Play(voice, clip.get(), 0, 1, true, mixer.FindGroup("Music"));
    std::vector<float> out(2 * 1024);
    mixer.Mix(out.data(), 1024);
    mixer.Mix(out.data(), 1024);
    mixer.Stop(voice);
    mixer.ReleaseVoice(voice);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    return peak;
}

TEST_F(PlayerSettingsTest, StoredVolumesDriveTheMixerParametersOfTheirNamesAndZeroIsSilence) {
    TempFolder data;
    engine::Runtime runtime;  // owns the audio system and its mixer
    SaveData::Open(data.path());
    engine::SaveStore& save = SaveData::Store();
    save.SaveFloat("SETTING_MUSIC_VOLUME", 0.5f);
    save.SaveFloat("SETTING_SFX_VOLUME", 0.1f);
    save.SaveFloat("SETTING_MASTER_VOLUME", 1.0f);
    PlayerSettings::ApplyAtStart();
    engine::AudioMixer& mixer = engine::AudioSystem::Get().mixer();
    float dB = 1;
    ASSERT_TRUE(mixer.GetFloat("SETTING_MUSIC_VOLUME", dB));
    EXPECT_NEAR(dB, -6.02f, 0.01f);
    ASSERT_TRUE(mixer.GetFloat("SETTING_SFX_VOLUME", dB));
    EXPECT_NEAR(dB, -20.0f, 0.01f);
    EXPECT_GT(PeakOfMusic(), 0.1f);

    save.SaveFloat("SETTING_MASTER_VOLUME", 0.0f);
    PlayerSettings::ApplyAtStart();
    ASSERT_TRUE(mixer.GetFloat("SETTING_MASTER_VOLUME", dB));
    EXPECT_TRUE(std::isfinite(dB));
    EXPECT_EQ(PeakOfMusic(), 0.0f);
}

TEST_F(PlayerSettingsTest, JapaneseChosenBeforeARestartIsTheLanguageAfterIt) {
    TempFolder data;
    SaveData::Open(data.path());
    SaveData::Store().SaveInt("SETTING_LANGUAGE", 2);
    SaveData::Close();
    Localization::SetCurrentLanguage(SupportedLanguages::English);

    SaveData::Open(data.path());
    engine::Runtime runtime;
    PlayerSettings::ApplyAtStart();
    EXPECT_EQ(Localization::GetCurrentLanguage(), SupportedLanguages::Japanese);
    EXPECT_EQ(Localization::GetText(WordIDs::QUIT), "終了");
}

TEST_F(PlayerSettingsTest, ARebindSwapsWithTheLaneThatHadTheKeyAndRefusesThePauseAndSpecialKeys) {
    TempFolder data;
    SaveData::Open(data.path());
    engine::InputActionAsset set;
    PlayerActionSet::Build(set);
    using Outcome = PlayerActionSet::RebindOutcome;
    struct Case {
        int lane;
        const char* path;
        Outcome outcome;
        int otherLane;
    };
    const Case cases[] = {
        {0, "<Keyboard>/a", Outcome::BOUND, -1},           {0, "<Keyboard>/a", Outcome::UNCHANGED, -1},
        {1, "<Keyboard>/a", Outcome::SWAPPED, 0},          {1, "<Keyboard>/escape", Outcome::REFUSED, -1},
        {2, "<Keyboard>/leftShift", Outcome::REFUSED, -1}, {3, "<Mouse>/leftButton", Outcome::REFUSED, -1},
    };
    for (const Case& c : cases) {
        const auto r = PlayerActionSet::Rebind(set, c.lane, c.path);
        EXPECT_EQ(r.outcome, c.outcome) << c.lane << " " << c.path;
        EXPECT_EQ(r.otherLane, c.otherLane) << c.lane << " " << c.path;
    }
    // Lane 1 took "a" and lane 0 took lane 1's "f": still five different keys.
    EXPECT_EQ(PlayerActionSet::Lane(set, 1)->bindings()[0].effectivePath(), "<Keyboard>/a");
    EXPECT_EQ(PlayerActionSet::Lane(set, 0)->bindings()[0].effectivePath(), "<Keyboard>/f");
    std::vector<std::string> keys;
    for (int lane = 0; lane < PlayerActionSet::LANE_COUNT; ++lane)
        keys.push_back(PlayerActionSet::Lane(set, lane)->bindings()[0].effectivePath());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::unique(keys.begin(), keys.end()), keys.end());

    PlayerActionSet::SaveOverrides(set);
    PlayerActionSet::ResetToDefaults(set);
    engine::InputActionAsset fresh;
    PlayerActionSet::Build(fresh);
    for (int lane = 0; lane < PlayerActionSet::LANE_COUNT; ++lane)
        EXPECT_EQ(PlayerActionSet::Lane(fresh, lane)->bindings()[0].effectivePath(),
                  PlayerActionSet::DefaultLaneKey(lane));
}

TEST_F(PlayerSettingsTest, ALaneReboundBeforeARestartPlaysWithTheNewKeyAndTheOldKeyJudgesNothing) {
    TempFolder data;
    {
        SaveData::Open(data.path());
        engine::InputActionAsset menuSet;
        PlayerActionSet::Build(menuSet);
        ASSERT_EQ(PlayerActionSet::Rebind(menuSet, 0, "<Keyboard>/a").outcome,
                  PlayerActionSet::RebindOutcome::BOUND);
        PlayerActionSet::SaveOverrides(menuSet);
        SaveData::Close();  // the game ends
    }
    testsupport::GameSceneOptions o;
    o.chart = testsupport::Chart({{1.0, 0}, {2.0, 0}});
    testsupport::GameScene game(o, data.path());
    ASSERT_TRUE(game.StepUntilStarted());
    game.Key(engine::Key::D, true, 1.0);  // the lane's old key
    game.Key(engine::Key::D, false, 1.05);
    game.Key(engine::Key::A, true, 2.0);
    game.Key(engine::Key::A, false, 2.05);
    game.StepUntilTrackTime(2.5f);
    ASSERT_EQ(game.conductor()->HitTimings().size(), 1u);
    EXPECT_NEAR(game.conductor()->HitTimings()[0].noteSeconds, 2.0, 1e-6);
    EXPECT_EQ(game.Int("perfect"), 1);
    EXPECT_EQ(game.Int("missed"), 1);
}

TEST_F(PlayerSettingsTest, TheVisualOffsetDrawsTilesThatMuchLaterAndLeavesJudgementAlone) {
    TempFolder data;
    SaveData::Open(data.path());
    SaveData::Store().SaveFloat("SETTING_VISUAL_OFFSET", 100);
    SaveData::Close();
    testsupport::GameSceneOptions o;
    o.chart = testsupport::Chart({{2.0, 0}});
    testsupport::GameScene game(o, data.path());
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(1.5f);
    ASSERT_EQ(game.conductor()->Tiles().size(), 1u);
    engine::GameObject* tile = game.conductor()->Tiles()[0].Get();
    const float drawnAt = game.conductor()->TrackPlayBackTimer() - 0.1f;
    EXPECT_NEAR(tile->transform().position().y,
                tile->GetComponent<Vellum::Music::Tile>()->PositionAt(drawnAt).y, 1e-4f);
    game.Key(engine::Key::D, true, 2.0);
    game.Key(engine::Key::D, false, 2.05);
    game.StepUntilTrackTime(2.2f);
    ASSERT_EQ(game.conductor()->HitTimings().size(), 1u);
    EXPECT_NEAR(game.conductor()->HitTimings()[0].offsetSeconds, 0.0, 1e-6);
    EXPECT_EQ(game.Int("perfect"), 1);
}

std::string DebugChart() {
    std::ifstream in(AssetPaths::Root() / "charts" / "debug_track.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(PlayerSettingsTest, PressesAsLateAsThePlayersAudioOffsetAreAllPerfectAndJudgedOnTime) {
    // 23 ms late is inside the perfect window already; 150 ms late is not, until the offset says so.
    for (double lateMs : {23.0, 150.0}) {
        Autoplay::Options options;
        options.chartText = DebugChart();
        options.pressOffsetSeconds = lateMs / 1000.0;
        const Autoplay::Result unadjusted = Autoplay::Run(options);
        ASSERT_EQ(unadjusted.error, "");
        ASSERT_FALSE(unadjusted.timingOffsetsMs.empty());
        for (double ms : unadjusted.timingOffsetsMs) ASSERT_NEAR(ms, lateMs, 0.01);
        if (lateMs > 100) {
            EXPECT_EQ(unadjusted.perfect, 0);
        }

        options.audioOffsetMs = lateMs;
        const Autoplay::Result r = Autoplay::Run(options);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.perfect, static_cast<int>(r.timingOffsetsMs.size())) << lateMs;
        EXPECT_EQ(r.good + r.fair + r.missed, 0) << lateMs;
        for (double ms : r.timingOffsetsMs) ASSERT_NEAR(ms, 0.0, 0.01);
    }
}

}  // namespace
