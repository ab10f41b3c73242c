// Whole plays of a chart by the perfect bot through the real "Game" scene, at several frame rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/Autoplay.h"
#include "core/AssetPaths.h"
#include "core/GameRuleSetting.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/ScoreManager.h"
#include "kit/GameLayout.h"
#include "records/TrackData.h"

namespace {

using Vellum::Music::Data::Note;
using Vellum::Music::Data::TileType;

std::string ReadChart(const char* name) {
    std::ifstream in(AssetPaths::Root() / "charts" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The score the rules give a play in which every note is hit perfectly at its time: each hit scores
// 100 × the multiplier of the streak before it (1, 2 from 8, 3 from 16, 4 from 64); a long note held to
// its end adds 100 points per second of its length in whole points. Every addition is a whole number,
// so the sum is exact and the same at every frame rate.
float ExpectedPerfectScore(const std::vector<Note>& notes) {
    float score = 0;
    int streak = 0;
    for (const Note& n : notes) {
        score = score + static_cast<float>(100 * ScoreManager::MultiplierForStreak(streak));
        ++streak;
        if (n.TileType() == TileType::Long)
            score = score + static_cast<float>(ScoreManager::HoldPoints(n.longNoteDuration));
    }
    return score;
}

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
};

TEST_F(AutoplayTest, EveryNoteOfTheSampleChartIsPerfectWithTheSameScoreOfTheRulesAtEveryFrameRate) {
    const std::string text = ReadChart("sample_riff.json");
    auto chart = Vellum::Music::Data::TrackData::CreateTrackFromText(text).ValueOr(nullptr);
    ASSERT_TRUE(chart);
    const int notes = static_cast<int>(chart->notes.size());
    ASSERT_GE(notes, 300);
    const float expected = ExpectedPerfectScore(chart->notes);
    for (double fps : {30.0, 60.0, 144.0, 500.0}) {
        SCOPED_TRACE(fps);
        Autoplay::Options options;
        options.chartText = text;
        options.fps = fps;
        Autoplay::Result r = Autoplay::Run(options);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.perfect, notes);
        EXPECT_EQ(r.good + r.fair + r.missed, 0);
        EXPECT_EQ(r.maxStreak, notes);
        ASSERT_EQ(r.offsets.size(), static_cast<size_t>(notes));
        EXPECT_LT(*std::max_element(r.offsets.begin(), r.offsets.end()), 1e-3f);
        ASSERT_EQ(r.timingOffsetsMs.size(), static_cast<size_t>(notes));
        for (double ms : r.timingOffsetsMs) ASSERT_LT(std::abs(ms), 1e-3);
        EXPECT_EQ(r.scoreExact, expected);
        EXPECT_EQ(r.score, static_cast<int64_t>(expected));
    }
}

TEST_F(AutoplayTest, MashingEveryKeyScoresLessThanAnHonestPlayWithThirtyMillisecondsOfJitter) {
    const std::string text = ReadChart("sample_riff.json");
    Autoplay::Options honest;
    honest.chartText = text;
    honest.pressJitterSeconds = 0.03;
    honest.seed = 7;
    Autoplay::Options masher = honest;
    masher.pressJitterSeconds = 0;
    masher.mashIntervalSeconds = 0.1;
    const Autoplay::Result h = Autoplay::Run(honest);
    const Autoplay::Result m = Autoplay::Run(masher);
    ASSERT_EQ(h.error, "");
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(h.missed, 0);
    EXPECT_LT(m.maxStreak, 10) << "every empty press breaks the masher's streak";
    EXPECT_LT(m.score * 2, h.score) << "mashing " << m.score << " against playing " << h.score;
    // The jitter is drawn from the seed: the same seed plays the same run.
    EXPECT_EQ(Autoplay::Run(honest).offsets, h.offsets);
}

TEST_F(AutoplayTest,
       PressesBetweenThePerfectAndTheGoodLimitAreAllGoodAndEquallyExactAtThirtyAndTwoHundredFortyFps) {
    const std::string text = ReadChart("debug_track.json");
    auto rules = GameRuleSetting::Load(AssetPaths::Root() / "game" / "rules.json");
    ASSERT_TRUE(rules);
    const float distance = (rules->perfectLimit + rules->goodLimit) / 2;
    const float speed = scenes::GameLayout::Shipped().FallSpeed(3.0f);
    for (double fps : {30.0, 240.0}) {
        SCOPED_TRACE(fps);
        Autoplay::Options options;
        options.chartText = text;
        options.fps = fps;
        options.pressOffsetSeconds = distance / speed;
        Autoplay::Result r = Autoplay::Run(options);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.good, static_cast<int>(r.offsets.size()));
        EXPECT_EQ(r.perfect + r.fair + r.missed, 0);
        for (float offset : r.offsets) EXPECT_NEAR(offset, distance, 1e-4f);
    }
}

TEST_F(AutoplayTest, PressesPastTheHitAreaMissEveryNoteAndEachMissCostsItsDamage) {
    // One note per lane and second, so a late press never reaches the lane's next tile.
    std::string text = "{\"identifier\":\"late\",\"notes\":[";
    const int count = 12;
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + "{\"offsetSeconds\":" + std::to_string(1.5 + i * 1.0) +
                ",\"lane\":" + std::to_string(i % 5) + ",\"noteType\":\"short\"}";
    text += "]}";
    const scenes::GameLayout& layout = scenes::GameLayout::Shipped();
    Autoplay::Options options;
    options.chartText = text;
    options.pressOffsetSeconds = (layout.fairWindow + 0.3f) / layout.FallSpeed(3.0f);
    Autoplay::Result r = Autoplay::Run(options);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.missed, count);
    EXPECT_EQ(r.perfect + r.good + r.fair, 0);
    EXPECT_EQ(r.healthPoint, 100 - count * layout.damagePerHit);  // below zero, and the play still ended
    EXPECT_TRUE(engine::Log::Contains("Health depleted: the play goes on"));
}

TEST_F(AutoplayTest, APauseAnywhereStopsTheTrackTimeAndEveryTileAndTheRestOfThePlayIsStillPerfect) {
    const std::string text = ReadChart("debug_track.json");
    auto chart = Vellum::Music::Data::TrackData::CreateTrackFromText(text).ValueOr(nullptr);
    ASSERT_TRUE(chart);
    for (int64_t pauseAt : {200, 457}) {
        SCOPED_TRACE(pauseAt);
        float frozenTime = 0;
        std::vector<float> frozenY;
        bool checked = false;
        Autoplay::Options options;
        options.chartText = text;
        options.afterFrame = [&](int64_t frame, engine::Runtime&) {
            auto* c = Vellum::Music::Conductor::Instance();
            if (frame == pauseAt) c->Pause();
            if (frame == pauseAt + 1) frozenTime = c->TrackPlayBackTimer();
            // A note already due may still be spawned in the first paused frames; it appears in place.
            if (frame == pauseAt + 10)
                for (auto& t : c->Tiles()) frozenY.push_back(t->transform().position().y);
            if (frame > pauseAt + 1 && frame < pauseAt + 600) {  // ten seconds paused
                EXPECT_EQ(c->TrackPlayBackTimer(), frozenTime);
                for (size_t i = 0; i < frozenY.size() && i < c->Tiles().size(); ++i)
                    EXPECT_EQ(c->Tiles()[i]->transform().position().y, frozenY[i]);
            }
            if (frame == pauseAt + 600) c->Pause();  // resumes after its countdown
            if (frame > pauseAt + 600 && c->isPaused) {
                EXPECT_EQ(c->TrackPlayBackTimer(), frozenTime);
            }
            if (frame > pauseAt + 600 && !c->isPaused && !checked) {
                // The countdown's 3 s on top of the ten; then the track time runs again from the frame
                // at which the music is heard again (the next buffer after the resume; at once during
                // the lead-in, when no music plays yet).
                EXPECT_NEAR(static_cast<double>(frame - pauseAt), 600 + 180, 1);
                EXPECT_GE(c->TrackPlayBackTimer(), frozenTime);
                EXPECT_LT(c->TrackPlayBackTimer(), frozenTime + 1.0f / 60);
                EXPECT_NEAR(c->pauseDSPTimeComplement, 13.0, 0.011);
                EXPECT_NEAR(c->startDsp + c->pauseDSPTimeComplement + c->TrackSeconds(),
                            engine::AudioSettings::dspTime(), 1e-9);
                checked = true;
            }
        };
        Autoplay::Result r = Autoplay::Run(options);
        ASSERT_EQ(r.error, "");
        EXPECT_TRUE(checked);
        EXPECT_EQ(r.perfect, static_cast<int>(chart->notes.size()));
        EXPECT_EQ(r.missed, 0);
    }
}

TEST_F(AutoplayTest, AfterElevenHoursOfAudioUptimeSevenMsLatePressesAreStillJudgedSevenMsLate) {
    // The audio clock counts from the device's opening: after 11 h it reads 39,600 s, where a single
    // precision clock would be off by milliseconds.
    const std::string text = ReadChart("debug_track.json");
    for (double uptime : {0.0, 11 * 3600.0}) {
        SCOPED_TRACE(uptime);
        Autoplay::Options options;
        options.chartText = text;
        options.uptimeSeconds = uptime;
        options.pressOffsetSeconds = 0.007;
        Autoplay::Result r = Autoplay::Run(options);
        ASSERT_EQ(r.error, "");
        EXPECT_GT(r.startDsp, uptime);
        ASSERT_FALSE(r.timingOffsetsMs.empty());
        for (double ms : r.timingOffsetsMs) ASSERT_NEAR(ms, 7.0, 0.01);
    }
}

TEST_F(AutoplayTest, TheTrackTimeIsWhereTheMusicIsHeardAfterTheStartAndAfterEachOfSixPauses) {
    // On the headless device nothing is between the mix and the ear, so the clip position heard at the
    // clock's present instant is the mixed position less the frames mixed ahead of the clock.
    const std::string text = ReadChart("debug_track.json");
    Autoplay::Options options;
    options.chartText = text;
    options.fps = 50;  // frames and 512-frame buffers never line up
    int pauses = 0, checkedFrames = 0;
    double worst = 0;
    options.afterFrame = [&](int64_t frame, engine::Runtime&) {
        auto* c = Vellum::Music::Conductor::Instance();
        if (!c || !c->isStartedTrack || !c->audioSource || !c->audioSource->isPlaying()) return;
        if (frame % 97 == 0 && pauses < 12) {  // six pauses of 37 frames
            c->Pause();
            ++pauses;
            return;
        }
        const auto& device = engine::AudioSystem::Get().device();
        const double dsp = engine::AudioSettings::dspTime();
        const double mixedAhead =
            static_cast<double>(device.clock().framesHanded()) / device.sampleRate() - dsp;
        const double heard = c->audioSource->time() - mixedAhead;
        if (c->audioSource->time() <= mixedAhead || c->isPaused) return;  // before the first sample / paused
        worst = std::max(worst, std::abs(c->TrackTimeAt(device.Now()) - heard));
        ++checkedFrames;
    };
    options.afterFrame = [&, check = options.afterFrame](int64_t frame, engine::Runtime& runtime) {
        auto* c = Vellum::Music::Conductor::Instance();
        if (c) c->resumeCountdownSeconds = 0;  // each resume at once: this measures the clock alone
        if (c && c->isPaused && frame % 97 == 37) {
            c->Pause();
            ++pauses;
            return;
        }
        check(frame, runtime);
    };
    Autoplay::Result r = Autoplay::Run(options);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(pauses, 12);
    EXPECT_GT(checkedFrames, 100);
    EXPECT_LT(worst, 1e-7) << "seconds between the track time and the music heard";
    // A press the bot had queued for the frame a pause falls in comes after the pause was asked for,
    // and a press during a pause judges nothing: at most one note per pause is lost that way.
    EXPECT_LE(r.missed, 6);
    EXPECT_EQ(r.good + r.fair, 0);
}

TEST_F(AutoplayTest, AnEmptyChartEndsTwoSecondsAfterItsAudio) {
    Autoplay::Options options;
    options.chartText = R"({"identifier":"silence","notes":[]})";
    options.audioSeconds = 3;
    int64_t startFrame = -1;
    options.afterFrame = [&](int64_t frame, engine::Runtime&) {
        auto* c = Vellum::Music::Conductor::Instance();
        if (startFrame < 0 && c && c->isStartedTrack) startFrame = frame;
        if (startFrame > 0 && frame == startFrame + 1) {
            EXPECT_TRUE(c->isLastNotePlayed);
        }
    };
    Autoplay::Result r = Autoplay::Run(options);
    ASSERT_EQ(r.error, "");
    EXPECT_NEAR(static_cast<double>(r.frames - startFrame) / 60, 3.0 + 2.0, 3.0 / 60);
    EXPECT_EQ(
        r.ToJson(),
        R"({"fair":0,"good":0,"maxStreak":0,"missed":0,"offsets":[],"perfect":0,"score":0,"timingOffsetsMs":[]})");
}

TEST_F(AutoplayTest, AChartThatCannotBeReadIsAnErrorNotAPlay) {
    for (const char* bad : {"not json", R"({"identifier":"x"})", R"({"notes":[{"lane":"two"}]})"}) {
        Autoplay::Options options;
        options.chartText = bad;
        EXPECT_NE(Autoplay::Run(options).error, "") << bad;
    }
}

}  // namespace
