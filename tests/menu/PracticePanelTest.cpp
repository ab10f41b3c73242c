// The practice screen as a player sets it up, headless: the strip of the track, the start dragged across
// it, the rate and the loop, and the practice they make.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "menu/PracticePanel.h"
#include "menu/PracticeScreen.h"
#include "records/Track.h"
#include "records/TrackData.h"
#include "ui/UiSceneFixture.h"

namespace {

// Notes at 1 s and 2 s, then one every 0.25 s from 10 s to 17.75 s: the chart's busy part is its second half.
std::string Chart() {
    std::string notes = R"({"offsetSeconds":1,"lane":0},{"offsetSeconds":2,"lane":1})";
    for (int i = 0; i < 32; ++i)
        notes += R"(,{"offsetSeconds":)" + std::to_string(10 + 0.25 * i) + R"(,"lane":2})";
    return R"({"identifier":"drill","bpm":120,"notes":[)" + notes + "]}";
}

float Height(const engine::Ref<engine::Image>& bar) {
    return dynamic_cast<engine::RectTransform&>(bar->gameObject().transform()).sizeDelta.y;
}

TEST(PracticePanelTest, NoteDensityCountsEachShareOfTheTrackAgainstTheBusiestOne) {
    auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromText(Chart());
    ASSERT_TRUE(parsed);
    const auto& chart = *parsed;
    // Four shares of 5 s: two notes in [0, 5), none in [5, 10), 20 in [10, 15), 12 after.
    const std::vector<float> density = PracticePanel::NoteDensity(*chart, 4, 20);
    ASSERT_EQ(density.size(), 4u);
    EXPECT_FLOAT_EQ(density[0], 2.0f / 20);
    EXPECT_FLOAT_EQ(density[1], 0);
    EXPECT_FLOAT_EQ(density[2], 1);
    EXPECT_FLOAT_EQ(density[3], 12.0f / 20);
    EXPECT_EQ(PracticePanel::FormatSeconds(65.25), "1:05.2");
}

TEST(PracticePanelTest, TheStartTheRateAndTheLoopChosenMakeThePracticeAndShowOnTheStrip) {
    PracticePanel* panel = nullptr;
    testsupport::UiScene scene([&] { panel = PracticeScreen::Build(); });
    scene.Step(2);
    auto track = std::make_shared<Track>();
    track->identifier = "drill";
    track->title = "Drill";
    track->trackDataText =
        std::make_shared<const engine::TextAsset>(engine::TextAsset{"chart_drill", Chart()});
    panel->OpenFor(track);
    scene.Step(30);
    ASSERT_TRUE(panel->Window()->activeSelf());
    // The strip spans the chart and its last two seconds of audio; the busy half stands taller.
    EXPECT_DOUBLE_EQ(panel->trackSeconds, 17.75 + 2);
    const size_t bars = panel->stripBars.size();
    float early = 0, late = 0;
    for (size_t i = 0; i < bars; ++i) (i < bars / 2 ? early : late) += Height(panel->stripBars[i]);
    EXPECT_GT(late, 4 * early);

    // As opened: a plain play from the start.
    Vellum::Music::PracticeSetup setup = panel->Setup();
    EXPECT_EQ(setup.rate, 1);
    EXPECT_EQ(setup.startSeconds, 0);
    EXPECT_FALSE(setup.Loops());

    // Dragged values snap to their steps; the loop runs its length from the start.
    panel->startSlider->SetValue(9.96f);
    panel->rateSlider->SetValue(0.77f);
    panel->ToggleLoop();
    panel->loopSlider->SetValue(4.2f);
    setup = panel->Setup();
    EXPECT_NEAR(setup.startSeconds, 10.0, 1e-5);
    EXPECT_NEAR(setup.rate, 0.75, 1e-6);
    ASSERT_TRUE(setup.Loops());
    EXPECT_NEAR(setup.loopStartSeconds, 10.0, 1e-5);
    EXPECT_NEAR(*setup.loopEndSeconds, 14.0, 1e-5);
    EXPECT_TRUE(setup.Problem().empty()) << setup.Problem();
    EXPECT_EQ(panel->rateText->text, "0.75×");
    EXPECT_NE(panel->startText->text.find("0:10.0"), std::string::npos) << panel->startText->text;
    // The section's bars stand out; those before and after it do not.
    EXPECT_EQ(panel->stripBars[0]->color, panel->barColor);
    EXPECT_EQ(panel->stripBars[bars * 12 / 22]->color, panel->sectionBarColor);
    EXPECT_EQ(panel->stripBars[bars - 1]->color, panel->barColor);
    // A loop that would run past the track ends with it, and the start stays a second before the end.
    panel->startSlider->SetValue(30);
    panel->loopSlider->SetValue(8);
    setup = panel->Setup();
    EXPECT_NEAR(setup.startSeconds, 18.75, 1e-5);
    EXPECT_NEAR(*setup.loopEndSeconds, 19.75, 1e-5);
    EXPECT_TRUE(setup.Problem().empty()) << setup.Problem();
}

}  // namespace
