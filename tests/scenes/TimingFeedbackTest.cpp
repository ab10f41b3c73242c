// Timing feedback as the player sees it: the hit-error bar and the early/late word during a play, and
// the results screen's histogram of the play's offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "app/Autoplay.h"
#include "core/AssetPaths.h"
#include "core/GameRuleSetting.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "core/Stats.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/Conductor.h"
#include "gameplay/HitErrorBar.h"
#include "gameplay/replay/LastPlay.h"
#include "kit/GameLayout.h"
#include "kit/UiKit.h"
#include "menu/ConclusionPanel.h"
#include "menu/TimingHistogram.h"
#include "records/Track.h"
#include "scenes/templates/MenuTemplates.h"

namespace {

using Vellum::Music::HitErrorBar;

std::string ReadChart(const char* name) {
    std::ifstream in(AssetPaths::Root() / "charts" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

template <class T>
T* FindInScene() {
    engine::Scene* scene = engine::SceneManager::ActiveScene();
    if (!scene) return nullptr;
    for (const auto& root : scene->rootObjects())
        if (T* t = root->GetComponentInChildren<T>()) return t;
    return nullptr;
}

engine::GameObject* FindNamed(engine::GameObject& obj, const std::string& name) {
    if (obj.name() == name) return &obj;
    for (const auto& child : obj.children())
        if (engine::GameObject* found = FindNamed(*child, name)) return found;
    return nullptr;
}

engine::Text* SceneText(const std::string& name) {
    for (const auto& root : engine::SceneManager::ActiveScene()->rootObjects())
        if (engine::GameObject* o = FindNamed(*root, name)) return o->GetComponent<engine::Text>();
    return nullptr;
}

class TimingFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
};

TEST_F(TimingFeedbackTest, EachLateOrEarlyHitLeavesItsTickOnItsSideAndTheCommentSaysWhich) {
    const std::string chart = ReadChart("debug_track.json");
    auto rules = GameRuleSetting::Load(AssetPaths::Root() / "game" / "rules.json");
    ASSERT_TRUE(rules);
    const float speed = scenes::GameLayout::Shipped().FallSpeed(3.0f);
    const double goodSeconds = (rules->perfectLimit + rules->goodLimit) / 2 / speed;
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        int checked = 0;
        size_t hitsSeen = 0;
        Autoplay::Options options;
        options.chartText = chart;
        options.pressOffsetSeconds = sign * goodSeconds;
        options.afterFrame = [&](int64_t, engine::Runtime&) {
            HitErrorBar* bar = FindInScene<HitErrorBar>();
            engine::Text* comment = SceneText("PrecisionCommentText");
            engine::Text* side = SceneText("TimingSideText");
            ASSERT_TRUE(bar && comment && side);
            // Checked in the frame of each hit (a tick fades out over a few seconds).
            const auto* conductor = Vellum::Music::Conductor::Instance();
            if (!conductor || conductor->HitTimings().size() == hitsSeen) return;
            hitsSeen = conductor->HitTimings().size();
            EXPECT_EQ(comment->text, "Good!");
            EXPECT_EQ(side->text, sign > 0 ? "late" : "early");
            const double expectedX = bar->TickX(sign * goodSeconds * 1000.0);
            EXPECT_GT(expectedX * sign, 0);
            int shown = 0;
            for (const auto& tick : bar->ticks) {
                if (tick->color.a <= 0) continue;
                ++shown;
                auto* rect = dynamic_cast<engine::RectTransform*>(&tick->gameObject().transform());
                EXPECT_NEAR(rect->anchoredPosition.x, expectedX, 0.5);
                EXPECT_EQ(tick->color.WithAlpha(1), bar->goodColor);
            }
            EXPECT_GT(shown, 0);
            ++checked;
        };
        const Autoplay::Result r = Autoplay::Run(options);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.good, static_cast<int>(r.offsets.size()));
        EXPECT_GT(checked, 0);
    }
}

TEST_F(TimingFeedbackTest, TheSettingOffHidesTheBar) {
    std::random_device rd;
    const auto folder = std::filesystem::temp_directory_path() / ("riffline-hit-bar-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    SaveData::Open(folder);
    SaveData::Store().SaveInt(ToKey(PersistIdentifier::SETTING_HIT_ERROR_BAR), 0);
    bool seen = false;
    Autoplay::Options options;
    options.chartText = ReadChart("debug_track.json");
    options.afterFrame = [&](int64_t frame, engine::Runtime&) {
        if (frame != 120) return;
        HitErrorBar* bar = FindInScene<HitErrorBar>();
        ASSERT_NE(bar, nullptr);
        EXPECT_FALSE(bar->gameObject().activeSelf());
        seen = true;
    };
    const Autoplay::Result r = Autoplay::Run(options);
    SaveData::Close();
    std::filesystem::remove_all(folder);
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(seen);
}

TEST(ResultsHistogramTest, APlayWithKnownOffsetsShowsTheirMeanAndSigmaAndItsReplayCanBeWatched) {
    engine::Runtime runtime;
    ConclusionPanel* panel = nullptr;
    {
        engine::AuthoringScope scope;
        panel = scenes::MenuTemplates::BuildConclusionPanel(scenes::UiKit::Canvas("Canvas", 0));
    }
    auto track = std::make_shared<Track>();
    track->identifier = "riff";
    auto replay = std::make_shared<Vellum::Music::Replay>();
    replay->trackIdentifier = "riff";
    // Mean −2.5 ms, σ √50 = 7.07 ms.
    std::vector<Vellum::Music::HitTiming> hits;
    for (double ms : {-12.5, -2.5, 7.5, -2.5}) hits.push_back({0, 1.0, ms / 1000.0});
    Vellum::Music::LastPlay::Set(replay, hits);
    panel->SetText(*track, Stats("riff", 400, 5, 4, 4, 0, 0, 0));
    TimingHistogram* histogram = panel->timingHistogram.Get();
    ASSERT_NE(histogram, nullptr);
    EXPECT_TRUE(histogram->gameObject().activeSelf());
    EXPECT_EQ(histogram->summaryText->text, "mean \u22122.5 ms   \u03c3 7.1 ms   UR 70.7");
    EXPECT_TRUE(panel->watchReplayButton->gameObject().activeSelf());
    // The tallest bar holds the two hits at −2.5 ms.
    float tallest = 0;
    for (const auto& bar : histogram->bars)
        tallest = std::max(tallest,
                           dynamic_cast<engine::RectTransform*>(&bar->gameObject().transform())->sizeDelta.y);
    EXPECT_EQ(tallest, histogram->maxBarHeightUnits);

    // Another track's result has neither this play's offsets nor its replay.
    auto other = std::make_shared<Track>();
    other->identifier = "another";
    panel->SetText(*other, Stats());
    EXPECT_FALSE(histogram->gameObject().activeSelf());
    EXPECT_FALSE(panel->watchReplayButton->gameObject().activeSelf());
    Vellum::Music::LastPlay::Clear();
}

}  // namespace
