// The desktop renderer draws what the scene holds: lanes, tiles and their glow through the camera, the
// interface over it scaled from the reference canvas, canvas-group fades and filled bars.
#include <SDL_image.h>

#include <filesystem>

#include "SdlTestSupport.h"
#include "engine/render/BurstEffect.h"
#include "engine/render/GlowEffect.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiLayout.h"
#include "support/TempFolder.h"

using namespace engine;
using namespace riffline::test;

namespace {

const Color BACKGROUND{0.04f, 0.04f, 0.08f};
const Color LANE_COLORS[5] = {
    {0.8f, 0.1f, 0.1f}, {0.1f, 0.7f, 0.2f}, {0.15f, 0.3f, 0.9f}, {0.9f, 0.8f, 0.1f}, {0.7f, 0.2f, 0.8f}};
const Color BAR{1.0f, 0.55f, 0.0f};

class SceneRenderingTest : public SdlFixture {
protected:
    // Five lanes 1.6 units wide, 2 apart, a tile on lanes 1 and 3, and a canvas with a half-filled bar
    // (top left) and a score text (bottom right).
    void BuildPlay() {
        AddCamera(BACKGROUND);
        for (int i = 0; i < 5; ++i)
            AddSprite("Lane" + std::to_string(i), {-4.0f + 2.0f * i, 0}, {1.6f, 10}, LANE_COLORS[i]);
        tileA = AddSprite("TileA", {-2, 2}, {1.4f, 0.6f}, Color::White(), 5);
        tileA->gameObject().AddComponent<GlowEffect>()->glowColor = {1, 1, 0.6f};
        tileB = AddSprite("TileB", {2, -1}, {1.4f, 0.6f}, {0.2f, 0.9f, 1}, 5);
        canvas = AddCanvas();
        bar = AddImage(&canvas->gameObject(), "Bar", {40, 40}, {600, 40}, BAR);
        bar->type = ImageType::Filled;
        bar->fillAmount = 0.5f;
        auto* textObj = engine::GameObject::Create("Score", &canvas->gameObject());
        auto& rt = textObj->ReplaceTransform<RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0};
        rt.anchoredPosition = {-40, 40};
        rt.sizeDelta = {500, 120};
        score = textObj->AddComponent<Text>();
        score->text = "Score 123456";
        score->fontSize = 96;
        score->alignment = TextAlignment::Right;
    }
    SpriteRenderer* tileA = nullptr;
    SpriteRenderer* tileB = nullptr;
    Canvas* canvas = nullptr;
    Image* bar = nullptr;
    Text* score = nullptr;
};

TEST_F(SceneRenderingTest, LanesTilesBarAndTextLandWhereTheSceneSaysInTheirColours) {
    Open(960, 540);
    BuildPlay();
    Step();
    const Pixels px = Draw();
    ASSERT_EQ(px.width, 960);
    // To look at the frame: RIFFLINE_TEST_SCREENSHOTS=folder.
    if (const char* folder = std::getenv("RIFFLINE_TEST_SCREENSHOTS"))
        platform->SaveScreenshot(std::string(folder) + "/play-frame.png");
    // 540 pixels show 10 units: 54 pixels per unit, the camera's centre at (480, 270).
    auto screen = [](float x, float y) { return std::pair<int, int>{480 + int(x * 54), 270 - int(y * 54)}; };
    struct Probe {
        const char* what;
        float x, y;
        Rgb expected;
    };
    const Probe probes[] = {
        {"lane 0", -4, -3, ToRgb(LANE_COLORS[0])}, {"lane 1", -2, -3, ToRgb(LANE_COLORS[1])},
        {"lane 2", 0, 3, ToRgb(LANE_COLORS[2])},   {"lane 3", 2, 3, ToRgb(LANE_COLORS[3])},
        {"lane 4", 4, 0, ToRgb(LANE_COLORS[4])},   {"between lanes", -3, 0, ToRgb(BACKGROUND)},
        {"tile A", -2, 2, {255, 255, 255}},        {"tile B", 2, -1, ToRgb(tileB->color)},
    };
    for (const Probe& p : probes) {
        auto [x, y] = screen(p.x, p.y);
        EXPECT_TRUE(Near(px.At(x, y), p.expected))
            << p.what << " at " << x << "," << y << " is " << Describe(px.At(x, y)) << ", expected "
            << Describe(p.expected);
    }
    // The glow lights the background just outside tile A, and not far from it.
    auto [gx, gy] = screen(-2, 2.45f);
    auto [fx, fy] = screen(-3, 4.5f);
    EXPECT_GT(px.At(gx, gy).r, ToRgb(LANE_COLORS[1]).r + 20) << Describe(px.At(gx, gy));
    EXPECT_TRUE(Near(px.At(fx, fy), ToRgb(BACKGROUND)));

    // Canvas scale 0.5: the bar spans x 20..320 and is filled to 170, y 20..40.
    EXPECT_TRUE(Near(px.At(100, 30), ToRgb(BAR))) << Describe(px.At(100, 30));
    EXPECT_TRUE(Near(px.At(168, 30), ToRgb(BAR)));
    EXPECT_TRUE(Near(px.At(190, 30), ToRgb(BACKGROUND))) << Describe(px.At(190, 30));
    EXPECT_TRUE(Near(px.At(100, 45), ToRgb(BACKGROUND)));

    // The text lit pixels inside its box (bottom right, 250×60 pixels) and none left of it.
    int lit = 0;
    for (int y = 540 - 80; y < 540 - 20; ++y)
        for (int x = 960 - 270; x < 960 - 20; ++x)
            if (!Near(px.At(x, y), ToRgb(BACKGROUND), 30) && !Near(px.At(x, y), ToRgb(LANE_COLORS[4]), 30))
                ++lit;
    EXPECT_GT(lit, 400);
}

TEST_F(SceneRenderingTest, SortingOrderThenHierarchyOrderDecidesWhatIsOnTop) {
    Open(400, 400);
    AddCamera(BACKGROUND);
    const Color red{1, 0, 0}, green{0, 1, 0}, blue{0, 0, 1};
    AddSprite("Front", {0, 0}, {4, 4}, red, 3);
    AddSprite("Back", {0, 0}, {6, 6}, green, 1);
    AddSprite("SameOrderLater", {1, 1}, {2, 2}, blue, 3);
    Step();
    const Pixels px = Draw();
    EXPECT_TRUE(Near(px.At(200, 200), ToRgb(red)));  // over the green one despite coming first
    EXPECT_TRUE(Near(px.At(200 - 70, 200 + 70), ToRgb(red)));
    EXPECT_TRUE(Near(px.At(200 + 70, 200 - 70), ToRgb(blue)));  // same order, created later: on top
    EXPECT_TRUE(Near(px.At(200 - 100, 200), ToRgb(green)));
}

TEST_F(SceneRenderingTest, TopPivotTrailReachesDownFromItsPosition) {
    Open(400, 400);
    AddCamera(BACKGROUND);
    SpriteRenderer* trail = AddSprite("Trail", {0, 2}, {0.5f, 3}, {1, 1, 1});
    trail->pivot = {0.5f, 1};
    trail->drawMode = SpriteDrawMode::Stretched;
    Step();
    const Pixels px = Draw();
    // 40 pixels per unit: the trail covers y = 2 down to -1, i.e. rows 120..240.
    EXPECT_TRUE(Near(px.At(200, 125), {255, 255, 255}));
    EXPECT_TRUE(Near(px.At(200, 235), {255, 255, 255}));
    EXPECT_TRUE(Near(px.At(200, 115), ToRgb(BACKGROUND)));
    EXPECT_TRUE(Near(px.At(200, 245), ToRgb(BACKGROUND)));
}

TEST_F(SceneRenderingTest, ScreenToWorldPointAgreesWithWhereSpritesAreDrawn) {
    Open(640, 360);
    auto* cam = AddCamera(BACKGROUND, 3)->GetComponent<Camera>();
    cam->transform().SetLocalPosition({1, 0.5f, 0});
    AddSprite("Mark", {2.5f, -1}, {0.2f, 0.2f}, {1, 0, 0});
    Step();
    const Pixels px = Draw();
    const Vector3 at = cam->WorldToScreenPoint({2.5f, -1, 0});
    EXPECT_TRUE(Near(px.At(int(at.x), int(at.y)), {255, 0, 0}));
    const Vector3 back = cam->ScreenToWorldPoint(at);
    EXPECT_NEAR(back.x, 2.5f, 1e-4);
    EXPECT_NEAR(back.y, -1, 1e-4);
}

TEST_F(SceneRenderingTest, CanvasScalesFromTheReferenceToAnyWindow) {
    struct Case {
        int width, height;
        CanvasScaleMode mode;
        // The bar (top left 40,40 size 600×40 units) on screen: left, top, right, bottom pixels.
        int left, top, right, bottom;
    };
    const Case cases[] = {
        {960, 540, CanvasScaleMode::MatchHeight, 20, 20, 320, 40},
        {1920, 1080, CanvasScaleMode::MatchHeight, 40, 40, 640, 80},
        {1280, 540, CanvasScaleMode::MatchHeight, 20, 20, 320, 40},  // wider: scaled by height
        {960, 720, CanvasScaleMode::MatchHeight, 27, 27, 427, 53},   // taller: 720 / 1080
        {960, 720, CanvasScaleMode::Fit, 20, 20, 320, 40},           // taller, fit: 960 / 1920
        {800, 600, CanvasScaleMode::ConstantPixelSize, 40, 40, 640, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " mode " +
                     std::to_string(static_cast<int>(c.mode)));
        Open(c.width, c.height);
        AddCamera({0, 0, 0});
        Canvas* cv = AddCanvas(c.mode);
        AddImage(&cv->gameObject(), "Bar", {40, 40}, {600, 40}, {1, 1, 1});
        Step();
        const Pixels px = Draw();
        ASSERT_EQ(px.width, c.width);
        EXPECT_TRUE(Near(px.At(c.left + 2, c.top + 2), {255, 255, 255}));
        EXPECT_TRUE(Near(px.At(c.right - 3, c.bottom - 3), {255, 255, 255}));
        EXPECT_TRUE(Near(px.At(c.left - 3, c.top + 2), {0, 0, 0}));
        EXPECT_TRUE(Near(px.At(c.right + 2, c.bottom - 3), {0, 0, 0}));
        EXPECT_TRUE(Near(px.At(c.left + 2, c.bottom + 2), {0, 0, 0}));
        GameObject::Destroy(&cv->gameObject());
        Step();
        platform->Shutdown();
    }
}

TEST_F(SceneRenderingTest, NestedAnchorsPivotsAndScalesPlaceChildren) {
    Open(1920, 1080);
    AddCamera({0, 0, 0});
    Canvas* cv = AddCanvas();
    // A panel centred on the screen, 800×400, scaled by 0.5 around its centre.
    auto* panel = engine::GameObject::Create("Panel", &cv->gameObject());
    auto& prt = panel->ReplaceTransform<RectTransform>();
    prt.sizeDelta = {800, 400};
    prt.SetLocalScale({0.5f, 0.5f, 1});
    // A child stretched over the panel's right half with a 20-unit inset.
    auto* child = engine::GameObject::Create("Half", panel);
    auto& crt = child->ReplaceTransform<RectTransform>();
    crt.anchorMin = {0.5f, 0};
    crt.anchorMax = {1, 1};
    crt.sizeDelta = {-40, -40};
    child->AddComponent<Image>()->color = {0, 1, 0};
    Step();
    DrawRect r;
    ASSERT_TRUE(UiLayout::ScreenRectOf(*child, {1920, 1080}, r));
    // Panel on screen: 400×200 centred (760..1160, 440..640); its right half inset by 10 pixels.
    EXPECT_NEAR(r.x, 970, 0.01);
    EXPECT_NEAR(r.y, 450, 0.01);
    EXPECT_NEAR(r.w, 180, 0.01);
    EXPECT_NEAR(r.h, 180, 0.01);
    const Pixels px = Draw();
    EXPECT_TRUE(Near(px.At(975, 455), {0, 255, 0}));
    EXPECT_TRUE(Near(px.At(1145, 625), {0, 255, 0}));
    EXPECT_TRUE(Near(px.At(965, 455), {0, 0, 0}));
}

TEST_F(SceneRenderingTest, CanvasGroupAlphaMultipliesDownTheSubtree) {
    struct Case {
        float outer, inner, imageAlpha;
    };
    const Case cases[] = {{1, 1, 1}, {0.5f, 1, 1}, {0.5f, 0.5f, 1}, {1, 0.5f, 0.5f}, {0, 1, 1}};
    Open(200, 200);
    AddCamera({0, 0, 0});
    Canvas* cv = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    auto* outer = AddElement(&cv->gameObject(), "Outer", {0, 0}, {200, 200});
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    auto* inner = AddElement(outer, "Inner", {0, 0}, {200, 200});
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    Image* img = AddImage(inner, "White", {50, 50}, {100, 100}, {1, 1, 1});
    for (const Case& c : cases) {
        outerGroup->alpha = c.outer;
        innerGroup->alpha = c.inner;
        img->color.a = c.imageAlpha;
        const Pixels px = Draw();
        const int expected = int(255 * c.outer * c.inner * c.imageAlpha + 0.5f);
        EXPECT_NEAR(px.At(100, 100).r, expected, 3) << c.outer << " × " << c.inner << " × " << c.imageAlpha;
        EXPECT_EQ(px.At(10, 10).r, 0);
    }
}

TEST_F(SceneRenderingTest, FilledImageShowsItsFillAmountFromTheLeft) {
    Open(400, 100);
    AddCamera({0, 0, 0});
    Canvas* cv = AddCanvas(CanvasScaleMode::ConstantPixelSize);
    Image* img = AddImage(&cv->gameObject(), "Fill", {0, 0}, {400, 100}, {0, 0, 1});
    img->type = ImageType::Filled;
    for (float fill : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f, 1.5f}) {
        img->fillAmount = fill;
        const Pixels px = Draw();
        int blue = 0;
        for (int x = 0; x < 400; ++x) blue += px.At(x, 50).b > 128 ? 1 : 0;
        EXPECT_NEAR(blue, 400 * std::min(fill, 1.0f), 1) << "fill " << fill;
        if (blue > 0) {
            EXPECT_GT(px.At(0, 50).b, 128);  // filled from the left
        }
    }
}

TEST_F(SceneRenderingTest, BurstParticlesSpreadFadeAndAreTheSameEveryTime) {
    BurstPreset preset;
    preset.particleCount = 10;
    preset.lifetimeSeconds = 0.5f;
    preset.speed = 4;
    const auto early = SceneRenderer::BurstParticle(preset, {1, 1}, 3, 0.05);
    const auto late = SceneRenderer::BurstParticle(preset, {1, 1}, 3, 0.45);
    const auto again = SceneRenderer::BurstParticle(preset, {1, 1}, 3, 0.45);
    auto dist = [](SceneRenderer::Particle p) { return std::hypot(p.position.x - 1, p.position.y - 1); };
    EXPECT_GT(dist(late), dist(early));
    EXPECT_LT(late.alpha, early.alpha);
    EXPECT_EQ(late.position, again.position);

    // A live burst draws its particles, additive, around the point; it is gone after its lifetime.
    Open(400, 400);
    AddCamera({0, 0, 0});
    auto* fx = engine::GameObject::Create("Burst")->AddComponent<BurstEffect>();
    fx->presets.push_back(preset);
    Step();
    fx->PlayEffect(1, {0, 0});
    Step();
    SceneRenderer renderer;
    DrawList list;
    renderer.Build(list, {400, 400});
    int glows = 0;
    for (const DrawCommand& c : list.commands())
        glows += c.kind == DrawKind::Glow && c.blend == DrawBlend::Additive;
    EXPECT_EQ(glows, preset.particleCount);
    for (int i = 0; i < 40; ++i) Step();
    renderer.Build(list, {400, 400});
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(SceneRenderingTest, ScreenshotIsAPngOfTheFrame) {
    Open(320, 180);
    AddCamera({0, 0, 0});
    AddSprite("Red", {0, 0}, {4, 4}, {1, 0, 0});
    Step();
    testsupport::TempFolder folder;
    const std::string file = (folder.path() / "shots" / "frame.png").string();
    ASSERT_TRUE(platform->SaveScreenshot(file));
    ASSERT_TRUE(std::filesystem::exists(file));
    SDL_Surface* s = IMG_Load(file.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 320);
    EXPECT_EQ(s->h, 180);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    const auto* bytes = static_cast<const uint8_t*>(rgba->pixels);
    const uint8_t* centre = bytes + 90 * rgba->pitch + 160 * 4;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
}

TEST_F(SceneRenderingTest, RenderingABusyFrameAgainAllocatesNothing) {
    Open(960, 540);
    BuildPlay();
    Step();
    // The draw list is rebuilt with the same capacity, and the text texture is reused.
    Draw();
    const size_t textures = platform->renderer()->texts().size();
    const size_t capacity = platform->drawList().commands().capacity();
    for (int i = 0; i < 5; ++i) {
        Step();
        Draw();
    }
    EXPECT_EQ(platform->renderer()->texts().size(), textures);
    EXPECT_EQ(platform->drawList().commands().capacity(), capacity);
}

}  // namespace
