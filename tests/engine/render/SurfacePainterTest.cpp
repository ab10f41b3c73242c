#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/render/SurfacePainter.h"

namespace {

using engine::SurfaceImage;
using engine::SurfacePainter;

int Red(uint32_t p) {
    return static_cast<int>((p >> 16) & 0xFF);
}

int Brightness(uint32_t p) {
    return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
}

TEST(SurfacePainterTest, RecipesNameTheirParametersInAStableOrderAndPaintTheSamePictureEachTime) {
    const std::string recipe =
        SurfacePainter::Recipe("plate", {{"w", "64"}, {"h", "32"}, {"base", "202020"}});
    EXPECT_EQ(recipe, "surface:plate?base=202020&h=32&w=64");
    EXPECT_TRUE(SurfacePainter::IsRecipe(recipe));
    EXPECT_FALSE(SurfacePainter::IsRecipe("artwork/cover.png"));
    EXPECT_EQ(SurfacePainter::Hex({1, 0.5f, 0}), "ff8000");
    const SurfaceImage a = SurfacePainter::Paint(recipe), b = SurfacePainter::Paint(recipe);
    ASSERT_EQ(a.width, 64);
    ASSERT_EQ(a.height, 32);
    EXPECT_TRUE(a.opaque);
    EXPECT_EQ(a.pixels, b.pixels);
}

TEST(SurfacePainterTest, UnknownKindsAndImpossibleSizesPaintNothing) {
    for (const char* recipe : {"surface:marble?w=10&h=10", "surface:plate?w=0&h=10", "surface:plate?w=10",
                               "surface:plate?w=5000&h=10", "surface:plate?w=x&h=10", "plate?w=10&h=10"})
        EXPECT_TRUE(SurfacePainter::Paint(recipe).pixels.empty()) << recipe;
}

TEST(SurfacePainterTest, ASlowGradientIsDitheredInsteadOfBanded) {
    // Ten levels of red over 540 rows: plain rounding would give bands 54 rows tall.
    const SurfaceImage g =
        SurfacePainter::Paint("surface:gradient?w=200&h=540&top=000000&bottom=0a0000&glow=000000");
    ASSERT_EQ(g.height, 540);
    std::map<uint32_t, int> counts;
    for (uint32_t p : g.pixels) ++counts[p];
    int most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    EXPECT_LT(most, static_cast<int>(g.pixels.size()) / 6) << "one colour covers a band of the picture";
    // The rows' average still follows the ramp.
    for (int y = 0; y < g.height; y += 60) {
        double sum = 0;
        for (int x = 0; x < g.width; ++x) sum += Red(g.At(x, y));
        EXPECT_NEAR(sum / g.width, 10.0 * y / (g.height - 1), 0.6) << "row " << y;
    }
}

TEST(SurfacePainterTest, AnIronDoorGlowsAtItsSeamAndIsDarkAtItsOuterEdge) {
    for (const char* side : {"left", "right"}) {
        const SurfaceImage door = SurfacePainter::Paint(
            std::string("surface:iron?w=480&h=540&base=1e1c22&seam=ff6a1a&seamSide=") + side);
        ASSERT_EQ(door.width, 480);
        const bool left = std::string(side) == "left";
        const int seamX = left ? 1 : door.width - 2, outerX = left ? door.width - 40 : 40;
        EXPECT_GT(Brightness(door.At(seamX, 270)), 3 * Brightness(door.At(outerX, 270)) + 60) << side;
    }
}

TEST(SurfacePainterTest, APlateIsFramedByItsBorderAndAccentLine) {
    const SurfaceImage plate = SurfacePainter::Paint(
        "surface:plate?w=300&h=200&base=101010&edge=606060&accent=ff0000&border=8&rivets=0");
    // Inside the border, the accent line runs round the plate; the middle is the dark metal.
    EXPECT_GT(Red(plate.At(150, 8)), 200);
    EXPECT_LT(Brightness(plate.At(150, 100)), 90);
    EXPECT_GT(Brightness(plate.At(150, 3)), Brightness(plate.At(150, 100)));
}

}  // namespace
