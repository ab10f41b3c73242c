// The software renderer's shortcuts draw what SDL itself draws: rectangles and glows blended straight
// into the window's pixels, the static layer of leading commands that hold still, and commands skipped
// behind a later opaque rectangle. Each frame is compared with the same list drawn by SDL alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/sdl/SdlRenderer.h"
#include "platform_sdl/SdlTestSupport.h"

namespace {

using namespace engine;
using riffline::test::SdlFixture;

constexpr int WIDTH = 320, HEIGHT = 200;

DrawCommand& Add(DrawList& list, DrawKind kind, DrawRect rect, Color color,
                 DrawBlend blend = DrawBlend::Alpha) {
    DrawCommand& c = list.Add();
    c.kind = kind;
    c.rect = rect;
    c.color = color;
    c.blend = blend;
    return c;
}

class SdlRendererTest : public SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        Open(WIDTH, HEIGHT);
    }
    SdlRenderer& renderer() { return *platform->renderer(); }

    std::vector<uint8_t> Frame(const DrawList& list) {
        renderer().Draw(list);
        std::vector<uint8_t> rgba(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        EXPECT_EQ(SDL_RenderReadPixels(SDL_GetRenderer(platform->window()), nullptr, SDL_PIXELFORMAT_RGBA32,
                                       rgba.data(), WIDTH * 4),
                  0);
        return rgba;
    }
    // The list drawn by SDL's own paths alone, without any shortcut.
    std::vector<uint8_t> DrawnBySdl(const DrawList& list) {
        renderer().SetStaticLayerEnabled(false);
        renderer().SetDirectBlendingEnabled(false);
        auto pixels = Frame(list);
        renderer().SetStaticLayerEnabled(true);
        renderer().SetDirectBlendingEnabled(true);
        return pixels;
    }
    static int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int most = 0;
        for (size_t i = 0; i < a.size(); ++i) most = std::max(most, std::abs(int(a[i]) - int(b[i])));
        return most;
    }
};

TEST_F(SdlRendererTest, BlendingIntoThePixelsDrawsWhatSdlDraws) {
    struct Case {
        const char* name;
        void (*fill)(DrawList&);
        int tolerance;  // rectangles use SDL's exact arithmetic; a stretched glow samples a little apart
    };
    const Case cases[] = {
        {"alpha and additive rectangles at fractional places",
         [](DrawList& l) {
             Add(l, DrawKind::Rect, {10.6f, 12.2f, 150.7f, 90.9f}, {0.9f, 0.2f, 0.1f, 0.55f});
             Add(l, DrawKind::Rect, {60.3f, 40.8f, 200, 120}, {0.1f, 0.4f, 0.9f, 0.3f});
             Add(l, DrawKind::Rect, {-20, -5, 80, 60}, {0.3f, 0.9f, 0.3f, 0.8f}, DrawBlend::Additive);
             Add(l, DrawKind::Rect, {250, 150, 100, 100}, {1, 1, 1, 1});
             Add(l, DrawKind::Rect, {100, 100, 0.4f, 0.4f}, {1, 0, 0, 0.5f});  // at least one pixel
         },
         0},
        {"glows large, small and past the edges",
         [](DrawList& l) {
             Add(l, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {0.1f, 0.05f, 0.1f, 0.9f});
             Add(l, DrawKind::Glow, {20.5f, 30.25f, 180, 60}, {0.9f, 0.3f, 0.1f, 0.7f}, DrawBlend::Additive);
             Add(l, DrawKind::Glow, {150, 90, 9, 9}, {1, 0.9f, 0.5f, 1}, DrawBlend::Additive);
             Add(l, DrawKind::Glow, {-40, 150, 120, 90}, {0.2f, 0.5f, 1, 0.5f}, DrawBlend::Additive);
             Add(l, DrawKind::Glow, {280, -30, 80, 80}, {1, 1, 1, 1}, DrawBlend::Additive);
         },
         12},
        {"texts white, tinted, faded, clipped and past the edges, in two fonts",
         [](DrawList& l) {
             static const std::string latin = "Quit the game?", japanese = "パーフェクト Perfect";
             auto text = [&l](const std::string& s, DrawRect r, Color c, float pixels) {
                 DrawCommand& t = Add(l, DrawKind::Text, r, c);
                 t.text = &s;
                 t.fontPixels = pixels;
             };
             Add(l, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {0.3f, 0.6f, 0.2f, 0.7f});
             text(latin, {10, 10, 300, 40}, {1, 1, 1, 1}, 30);
             text(latin, {10, 50, 300, 40}, {1, 0.84f, 0.72f, 1}, 30);
             text(latin, {10, 90, 300, 40}, {1, 1, 1, 0.5f}, 30);
             text(japanese, {-60, 130, 300, 40}, {0.2f, 0.4f, 1, 0.8f}, 28);
             text(latin, {200, 170, 300, 40}, {1, 1, 1, 1}, 36);
             Add(l, DrawKind::ClipPush, {40.5f, 0, 60, HEIGHT}, {});
             text(latin, {10, 10, 300, 40}, {0.9f, 0.1f, 0.1f, 1}, 40);
             Add(l, DrawKind::ClipPop, {}, {});
         },
         0},
        {"inside nested clips",
         [](DrawList& l) {
             Add(l, DrawKind::ClipPush, {20.5f, 10, 200, 150}, {});
             Add(l, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {0.9f, 0.6f, 0.1f, 0.5f});
             Add(l, DrawKind::ClipPush, {100, 50, 300, 40}, {});
             Add(l, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {0.1f, 0.6f, 0.9f, 0.5f}, DrawBlend::Additive);
             Add(l, DrawKind::ClipPop, {}, {});
             Add(l, DrawKind::ClipPush, {50, 50, 0, 0}, {});  // empty: nothing shows
             Add(l, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {1, 1, 1, 1});
             Add(l, DrawKind::ClipPop, {}, {});
             Add(l, DrawKind::Rect, {10, 100, 300, 40}, {0.3f, 0.9f, 0.3f, 1});
             Add(l, DrawKind::ClipPop, {}, {});
             Add(l, DrawKind::Rect, {200, 120, 100, 70}, {0.8f, 0.2f, 0.8f, 0.7f});
         },
         0},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.clearColor = {0.2f, 0.1f, 0.3f, 1};
        c.fill(list);
        const auto expected = DrawnBySdl(list);
        renderer().SetStaticLayerEnabled(false);  // this frame by the blender alone
        const auto drawn = Frame(list);
        renderer().SetStaticLayerEnabled(true);
        EXPECT_LE(LargestDifference(expected, drawn), c.tolerance) << c.name;
    }
}

// A background and lanes that hold still (the first lane changes colour at frame 4), a marker, then
// one tile that moves every frame.
DrawList PlayFrame(int frame) {
    DrawList list;
    list.clearColor = {0.05f, 0.05f, 0.1f, 1};
    Add(list, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {0.2f, 0.1f, 0.1f, 0.8f});
    for (int lane = 0; lane < 4; ++lane)
        Add(list, DrawKind::Rect, {30.0f + 70 * lane, 0, 50, HEIGHT},
            frame >= 4 && lane == 0 ? Color{0.9f, 0.3f, 0.3f, 0.4f} : Color{0.3f, 0.3f, 0.8f, 0.4f});
    Add(list, DrawKind::Rect, {0, 0, 40, 20}, {1, 1, 0, 1});
    Add(list, DrawKind::Rect, {35.0f + 10 * frame, 20.0f + 15 * frame, 40, 20}, {1, 0.8f, 0.2f, 0.9f});
    return list;
}

TEST_F(SdlRendererTest, StillLeadingCommandsAreBakedOnceAndFollowTheirChanges) {
    for (int frame = 0; frame < 7; ++frame) {
        const DrawList list = PlayFrame(frame);
        const auto drawn = Frame(list);
        const int bakes = renderer().staticLayer().bakes();
        const size_t baked = renderer().staticLayer().bakedCount();
        EXPECT_EQ(drawn, DrawnBySdl(list)) << "frame " << frame;
        // Baked once the run held still for a frame, then kept while it matches.
        if (frame == 0) {
            EXPECT_EQ(bakes, 0);
        }
        if (frame >= 1 && frame <= 3) {
            EXPECT_EQ(bakes, 1) << "frame " << frame;
            EXPECT_EQ(baked, 6u) << "frame " << frame;
        }
        if (frame == 6) {
            EXPECT_GT(bakes, 1);  // the lane's change dropped the layer; it came back
            EXPECT_EQ(baked, 6u);
        }
    }
}

TEST_F(SdlRendererTest, OnlyWhatALaterOpaqueRectangleWhollyCoversIsSkipped) {
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    static const std::string label = "Hidden?";
    Add(list, DrawKind::Rect, {40, 40, 100, 80},
        {0.9f, 0.1f, 0.1f, 0.5f});  // wholly under the window: skipped
    Add(list, DrawKind::Glow, {60, 60, 40, 30}, {1, 1, 1, 1}, DrawBlend::Additive);  // skipped too
    Add(list, DrawKind::Rect, {20, 20, 200, 60}, {0.1f, 0.9f, 0.1f, 0.5f});          // reaches past it: drawn
    DrawCommand& text = Add(list, DrawKind::Text, {50, 50, 80, 30}, {1, 1, 1, 1});   // its glyphs too
    text.text = &label;
    text.fontPixels = 20;
    DrawCommand& wide = Add(list, DrawKind::Text, {60, 60, 20, 20}, {1, 1, 1, 1});  // glyphs reach past
    static const std::string wideLabel = "A label far wider than the window it sits in";
    wide.text = &wideLabel;
    wide.fontPixels = 20;
    Add(list, DrawKind::Rect, {30.5f, 30.5f, 130, 110}, {0.2f, 0.2f, 0.25f, 1});  // the opaque window
    Add(list, DrawKind::Rect, {31, 31, 128, 108}, {0.3f, 0.3f, 0.3f, 0.9f});      // its face, over it
    const auto drawn = Frame(list);
    EXPECT_EQ(renderer().occlusion().hiddenCount(), 3u);
    EXPECT_FALSE(renderer().occlusion().hidden(4)) << "the wide label shows on both sides of the window";
    EXPECT_EQ(drawn, DrawnBySdl(list));

    // Clipped to half of it, the window covers only that half: what lies under the other half shows.
    DrawList clipped;
    clipped.clearColor = {0, 0, 0, 1};
    Add(clipped, DrawKind::Rect, {40, 40, 30, 30},
        {0.9f, 0.1f, 0.1f, 0.5f});  // under the shown half: skipped
    Add(clipped, DrawKind::Rect, {120, 40, 30, 30},
        {0.1f, 0.1f, 0.9f, 0.5f});  // under the clipped half: drawn
    Add(clipped, DrawKind::ClipPush, {0, 0, 100, HEIGHT}, {});
    Add(clipped, DrawKind::Rect, {30, 30, 140, 110}, {0.2f, 0.2f, 0.25f, 1});
    Add(clipped, DrawKind::ClipPop, {}, {});
    const auto drawnClipped = Frame(clipped);
    EXPECT_EQ(renderer().occlusion().hiddenCount(), 1u);
    EXPECT_EQ(drawnClipped, DrawnBySdl(clipped));

    // Partly under the next opaque rectangle (a tile over its glow, a plate over the dimming under it):
    // the covered part is left out, the rest drawn as SDL draws it. A stretched glow samples a little
    // apart from SDL's (see above); with a plain rectangle in its place the frame is exact.
    for (const DrawKind first : {DrawKind::Glow, DrawKind::Rect}) {
        DrawList partly;
        partly.clearColor = {0.1f, 0.1f, 0.2f, 1};
        Add(partly, first, {40.5f, 40, 160, 80}, {0.9f, 0.5f, 0.2f, 0.7f},
            first == DrawKind::Glow ? DrawBlend::Additive : DrawBlend::Alpha);
        Add(partly, DrawKind::Rect, {60, 60, 120, 40}, {0.8f, 0.2f, 0.2f, 1});        // the tile
        Add(partly, DrawKind::Rect, {0, 0, WIDTH, HEIGHT}, {0, 0, 0, 0.6f});          // the dimming
        Add(partly, DrawKind::Rect, {100.5f, 50, 150, 100}, {0.3f, 0.3f, 0.35f, 1});  // the plate
        const auto drawnPartly = Frame(partly);
        EXPECT_EQ(renderer().occlusion().hiddenCount(), 0u);
        ASSERT_NE(renderer().occlusion().covered(0), nullptr);
        EXPECT_EQ(renderer().occlusion().covered(0)->w, 120);
        ASSERT_NE(renderer().occlusion().covered(2), nullptr);
        EXPECT_EQ(renderer().occlusion().covered(2)->x, 101) << "only the whole pixels the plate covers";
        EXPECT_LE(LargestDifference(drawnPartly, DrawnBySdl(partly)), first == DrawKind::Glow ? 12 : 0);
    }
}

TEST_F(SdlRendererTest, APaintedSurfaceIsDrawnFromItsRecipeAndHidesWhatItWhollyCoversWhenOpaque) {
    static const std::string plate =
        "surface:plate?w=130&h=110&base=202028&edge=555560&accent=c81c17&border=6";
    DrawList list;
    list.clearColor = {0, 0, 0, 1};
    Add(list, DrawKind::Rect, {40, 40, 100, 80}, {0.9f, 0.1f, 0.1f, 0.5f});  // wholly under the plate
    DrawCommand& window = Add(list, DrawKind::Texture, {30, 30, 130, 110}, {1, 1, 1, 1});
    window.texture = &plate;
    const auto drawn = Frame(list);
    ASSERT_NE(renderer().Texture(plate), nullptr) << "the recipe is painted, not loaded from a file";
    EXPECT_EQ(renderer().occlusion().hiddenCount(), 1u);
    EXPECT_EQ(drawn, DrawnBySdl(list));
    // The accent line inside the border shows in its colour.
    const uint8_t* accent = &drawn[(static_cast<size_t>(30 + 7) * WIDTH + 95) * 4];
    EXPECT_GT(accent[0], 150);
    EXPECT_LT(accent[1], 80);

    // Drawn see-through, the same plate hides nothing.
    window.color.a = 0.5f;
    const auto faded = Frame(list);
    EXPECT_EQ(renderer().occlusion().hiddenCount(), 0u);
    EXPECT_LE(LargestDifference(faded, DrawnBySdl(list)), 2);

    // Stacked on the same whole pixels (popups over popups), the upper plate hides the lower one and all
    // under it; half a pixel off, the lower one may show at an edge and is drawn.
    for (const float offset : {0.0f, 0.5f}) {
        DrawList stacked;
        stacked.clearColor = {0, 0, 0, 1};
        Add(stacked, DrawKind::Rect, {40, 40, 100, 80}, {0.9f, 0.1f, 0.1f, 0.5f});
        Add(stacked, DrawKind::Texture, {30 + offset, 30, 130, 110}, {1, 1, 1, 1}).texture = &plate;
        Add(stacked, DrawKind::Texture, {30, 30, 130, 110}, {1, 1, 1, 1}).texture = &plate;
        const auto drawnStacked = Frame(stacked);
        EXPECT_EQ(renderer().occlusion().hiddenCount(), offset == 0 ? 2u : 1u) << "offset " << offset;
        EXPECT_EQ(drawnStacked, DrawnBySdl(stacked)) << "offset " << offset;
    }
}

}  // namespace
