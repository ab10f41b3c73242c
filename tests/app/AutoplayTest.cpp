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
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/ScoreManager.h"
#include "records/TrackData.h"
#include "scenes/templates/GameLayout.h"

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
// 100 × the multiplier of the streak before it (1, 2 from 8, 3 from 16, 4 from 64); a held long note adds
// frame time × 100 in every frame from the one that delivers its press until its held time reaches its
// length. A press reaches the game with the first frame that starts at or after it; within a frame the
// presses are scored first, then the holds lane by lane. Sums are kept in single precision, as the
// shared score is.
float ExpectedPerfectScore(const std::vector<Note>& notes, double fps, float startDsp) {
    const double dt = 1.0 / fps;
    const float frameSeconds = static_cast<float>(dt);
    std::map<int64_t, std::vector<const Note*>> pressesByFrame;
    for (const Note& n : notes) {
        const double pressAt = static_cast<double>(startDsp) + n.offsetSeconds;
        pressesByFrame[static_cast<int64_t>(std::ceil(pressAt / dt - 1e-6))].push_back(&n);
    }
    struct Hold {
        bool active = false;
        float held = 0, length = 0;
    };
    Hold holds[5];
    float score = 0;
    int streak = 0;
    const int64_t lastFrame = pressesByFrame.rbegin()->first + static_cast<int64_t>(10 * fps);
    for (int64_t frame = pressesByFrame.begin()->first; frame <= lastFrame; ++frame) {
        if (auto it = pressesByFrame.find(frame); it != pressesByFrame.end()) {
            for (const Note* n : it->second) {
                score = score + static_cast<float>(100 * ScoreManager::MultiplierForStreak(streak));
                ++streak;
                if (n->TileType() == TileType::Long) holds[n->lane] = {true, 0, n->longNoteDuration};
            }
        }
        for (Hold& h : holds) {
            if (!h.active) continue;
            if (h.held >= h.length) {
                h.active = false;
                continue;
            }
            score = score + frameSeconds * 100.0f;
            h.held += frameSeconds;
        }
    }
    return score;
}

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
};

TEST_F(AutoplayTest, EveryNoteOfTheSampleChartIsPerfectAtAnyFrameRateWithTheScoreOfTheRules) {
    const std::string text = ReadChart("sample_riff.json");
    auto chart = Vellum::Music::Data::TrackData::CreateTrackFromText(text);
    ASSERT_TRUE(chart);
    const int notes = static_cast<int>(chart->notes.size());
    ASSERT_GE(notes, 300);
    for (double fps : {30.0, 60.0, 144.0}) {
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
        const float expected = ExpectedPerfectScore(chart->notes, fps, r.startDsp);
        EXPECT_EQ(r.scoreExact, expected);
        EXPECT_EQ(r.score, static_cast<int64_t>(expected));
    }
}

TEST_F(AutoplayTest, PressesBetweenThePerfectAndTheGoodLimitAreAllGoodAndEquallyExactAtThirtyAndTwoHundredFortyFps) {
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
        text += std::string(i ? "," : "") + "{\"offsetSeconds\":" + std::to_string(1.5 + i * 1.0) + ",\"lane\":" +
                std::to_string(i % 5) + ",\"noteType\":\"short\"}";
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
    auto chart = Vellum::Music::Data::TrackData::CreateTrackFromText(text);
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
            if (frame == pauseAt + 600) c->Pause();
            if (frame == pauseAt + 601) {
                EXPECT_NEAR(c->TrackPlayBackTimer(), frozenTime + 1.0f / 60, 1e-4f);
                EXPECT_NEAR(c->pauseDSPTimeComplement, 600.0f / 60, 2e-3f);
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
    EXPECT_EQ(r.ToJson(), R"({"fair":0,"good":0,"maxStreak":0,"missed":0,"offsets":[],"perfect":0,"score":0})");
}

TEST_F(AutoplayTest, AChartThatCannotBeReadIsAnErrorNotAPlay) {
    for (const char* bad : {"not json", R"({"identifier":"x"})", R"({"notes":[{"lane":"two"}]})"}) {
        Autoplay::Options options;
        options.chartText = bad;
        EXPECT_NE(Autoplay::Run(options).error, "") << bad;
    }
}

}  // namespace
