#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "LookChecks.h"
#include "support/TempFolder.h"

namespace {

TEST(LookChecksTest, ContrastFollowsTheWcagRatio) {
    EXPECT_NEAR(look::ContrastRatio({1, 1, 1}, {0, 0, 0}), 21.0f, 0.01f);
    EXPECT_NEAR(look::ContrastRatio({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}), 1.0f, 0.001f);
    // #767676 on white is the well-known grey that just passes AA.
    EXPECT_NEAR(look::ContrastRatio({118 / 255.0f, 118 / 255.0f, 118 / 255.0f}, {1, 1, 1}), 4.54f, 0.02f);
    // A half-transparent white text on black reads as mid grey.
    look::TextBox faded{"x", {1, 1, 1}, 0.5f, false, {0, 0, 0}, {0, 0, 0}};
    EXPECT_NEAR(look::TextContrast(faded), look::ContrastRatio({0.5f, 0.5f, 0.5f}, {0, 0, 0}), 0.01f);
    // Against a background that runs from black to light grey, the worse end counts.
    look::TextBox mixed{"x", {1, 1, 1}, 1, false, {0, 0, 0}, {0.8f, 0.8f, 0.8f}};
    EXPECT_LT(look::TextContrast(mixed), 2.0f);
}

TEST(LookChecksTest, RedAndGreenMeetUnderRedGreenBlindnessButBlueAndYellowStayApart) {
    const look::Rgb red{0.8f, 0.2f, 0.1f}, green{0.45f, 0.55f, 0.1f}, blue{0.1f, 0.3f, 0.9f},
        yellow{1, 0.9f, 0.2f};
    for (look::Vision v : {look::Vision::Deuteranopia, look::Vision::Protanopia}) {
        EXPECT_LT(look::DeltaE(look::Simulate(red, v), look::Simulate(green, v)),
                  0.5f * look::DeltaE(red, green));
        EXPECT_GT(look::DeltaE(look::Simulate(blue, v), look::Simulate(yellow, v)), 50);
    }
    const auto pairs = look::ClosestLanePairs({red, green, blue, yellow});
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].vision, look::Vision::Deuteranopia);
    EXPECT_EQ(pairs[1].first, 0);
    EXPECT_EQ(pairs[1].second, 1);
}

TEST(LookChecksTest, TheFlatShareIsTheMostCommonColoursShare) {
    std::vector<unsigned char> pixels(4 * 10, 0);  // ten black pixels
    for (int i = 0; i < 4; ++i) pixels[static_cast<size_t>(i) * 4] = static_cast<unsigned char>(10 + i);
    EXPECT_FLOAT_EQ(look::LargestFlatShare(pixels.data(), 10, 1), 0.6f);
}

TEST(LookChecksTest, TextListsAreReadWithTheirBackgrounds) {
    testsupport::TempFolder folder;
    const auto file = folder.path() / "shot.texts.json";
    std::ofstream(file) << R"({"width": 10, "height": 10, "texts": [
        {"text": "Play", "box": [0, 0, 5, 5], "color": [1, 1, 1, 1], "covered": false,
         "backgroundDarkest": [0, 0, 0], "backgroundLightest": [51, 51, 51]},
        {"text": "Dim", "box": [0, 0, 5, 5], "color": [0.2, 0.2, 0.2, 0.5], "covered": true,
         "backgroundDarkest": [0, 0, 0], "backgroundLightest": [0, 0, 0]}]})";
    const auto boxes = look::ReadTextBoxes(file.string());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Play");
    EXPECT_NEAR(boxes[0].backgroundLightest[0], 0.2f, 0.001f);
    EXPECT_GT(look::TextContrast(boxes[0]), 10);
    EXPECT_TRUE(boxes[1].covered);
    EXPECT_FLOAT_EQ(boxes[1].alpha, 0.5f);
}

}  // namespace
