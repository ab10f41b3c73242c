// Texts in any script: Latin and Cyrillic from DejaVu Sans, Japanese from the VL PGothic fallback, one
// string mixing them drawn whole; rendered textures are cached and evicted.
#include "SdlTestSupport.h"
#include "engine/platform/sdl/SdlTextCache.h"

using namespace engine;
using namespace riffline::test;

namespace {

class TextRenderingTest : public SdlFixture {};

// Lit pixels (alpha over half) of a rendered surface.
int LitPixels(SDL_Surface* s) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    int lit = 0;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) lit += row[x * 4 + 3] > 128;
    }
    SDL_FreeSurface(rgba);
    return lit;
}

TEST_F(TextRenderingTest, EveryScriptDrawsVisibleGlyphs) {
    Open(640, 360);
    SdlTextCache& cache = platform->renderer()->texts();
    struct Case {
        const char* text;
        bool needsFallback;  // the default font lacks some characters
    };
    const Case cases[] = {
        {"Perfect!", false},    {"Ärger über Straße ẞ", false}, {"Идеально! Счёт", false},
        {"パーフェクト", true}, {"スコア Score Счёт", true},
    };
    const auto& chain = cache.fonts().Chain("", 48);
    ASSERT_EQ(chain.size(), 2u)
        << "DejaVu Sans and VL PGothic are both needed (fonts-dejavu-core, fonts-vlgothic)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SDL_Surface* s = cache.RenderSurface(c.text, "", 48);
        ASSERT_NE(s, nullptr);
        EXPECT_GT(LitPixels(s), 200);
        // Every character is drawn by some font of the chain: no missing-glyph boxes in the widths.
        bool defaultCoversAll = true;
        std::string_view sv = c.text;
        for (size_t i = 0; i < sv.size();) {
            unsigned char b = static_cast<unsigned char>(sv[i]);
            uint32_t cp = b;
            int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
            if (extra) cp = b & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(sv[i + k]) & 0x3F);
            i += static_cast<size_t>(extra) + 1;
            defaultCoversAll = defaultCoversAll && TTF_GlyphIsProvided32(chain[0], cp);
        }
        EXPECT_EQ(!defaultCoversAll, c.needsFallback);
        SDL_FreeSurface(s);
    }
}

TEST_F(TextRenderingTest, JapaneseOnScreenThroughTheCanvas) {
    Open(640, 360);
    AddCamera({0, 0, 0});
    Canvas* cv = AddCanvas();
    auto* obj = AddElement(&cv->gameObject(), "Label", {0, 0}, {1920, 300});
    auto* text = obj->AddComponent<Text>();
    text->text = "パーフェクト Идеально";
    text->fontSize = 120;
    text->color = {1, 0.8f, 0.2f};
    Step();
    const Pixels px = Draw();
    if (const char* folder = std::getenv("RIFFLINE_TEST_SCREENSHOTS"))
        platform->SaveScreenshot(std::string(folder) + "/japanese-text.png");
    int lit = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 640; ++x) lit += px.At(x, y).r > 128;
    EXPECT_GT(lit, 500);
    // Nothing below the label's box.
    int below = 0;
    for (int y = 110; y < 360; ++y)
        for (int x = 0; x < 640; ++x) below += px.At(x, y).r > 0;
    EXPECT_EQ(below, 0);
}

TEST_F(TextRenderingTest, AlignmentPlacesTheTextInsideItsBox) {
    struct Case {
        TextAlignment alignment;
        int minX, maxX;  // where the lit pixels must lie
    };
    const Case cases[] = {
        {TextAlignment::Left, 0, 320}, {TextAlignment::Center, 160, 480}, {TextAlignment::Right, 320, 640}};
    Open(640, 100);
    AddCamera({0, 0, 0});
    Canvas* cv = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    auto* text = AddElement(&cv->gameObject(), "Label", {0, 0}, {640, 100})->AddComponent<Text>();
    text->text = "1234";
    text->fontSize = 60;
    for (const Case& c : cases) {
        text->alignment = c.alignment;
        const Pixels px = Draw();
        int first = 640, last = -1;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 640; ++x)
                if (px.At(x, y).r > 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        EXPECT_GE(first, c.minX) << static_cast<int>(c.alignment);
        EXPECT_LE(last, c.maxX) << static_cast<int>(c.alignment);
        EXPECT_GT(last, first);
    }
}

TEST_F(TextRenderingTest, CacheReusesTexturesAndEvictsTheLeastRecentlyUsed) {
    Open(320, 180);
    SdlTextCache cache(SDL_GetRenderer(platform->window()), 8);
    const auto first = cache.Get("Score 100", "", 32);
    ASSERT_NE(first.texture, nullptr);
    EXPECT_EQ(cache.Get("Score 100", "", 32).texture, first.texture);
    // Another size or font is another texture; a colour is not (texts are tinted when drawn).
    EXPECT_NE(cache.Get("Score 100", "", 40).texture, first.texture);
    EXPECT_NE(cache.Get("Score 100", "DejaVuSans-Bold", 32).texture, first.texture);
    EXPECT_EQ(cache.size(), 3u);
    for (int frame = 0; frame < 20; ++frame) {
        cache.NextFrame();
        cache.Get("Score 100", "", 32);  // in use every frame
        cache.Get("Score " + std::to_string(frame), "", 32);
    }
    EXPECT_LE(cache.size(), cache.capacity());
    EXPECT_EQ(cache.Get("Score 100", "", 32).texture, first.texture);
}

}  // namespace
