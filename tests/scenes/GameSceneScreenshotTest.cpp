// The "Game" scene drawn by the desktop platform's software renderer in the middle of a play: the five
// lanes with falling tiles in their lanes' colours, the score, and the health and mana bars. The frames
// are saved in the test's own temporary folder; to look at them: RIFFLINE_TEST_SCREENSHOTS=folder.
#if defined(RIFFLINE_HAS_SDL)

#include <gtest/gtest.h>
#include "RifflineBuildPaths.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RifflineBuildPaths.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"
#include "gameplay/ScoreText.h"
#include "gameplay/StatsBar.h"
#include "gameplay/Tile.h"
#include "scenes/GameSceneFixture.h"
#include "kit/HudLayout.h"
#include "support/ScreenshotWindow.h"
#include "support/TempFolder.h"

namespace {

using testsupport::Chart;
using testsupport::ChartNote;
using testsupport::GameScene;
using testsupport::GameSceneOptions;

const engine::Key LANE_KEYS[] = {engine::Key::D, engine::Key::F, engine::Key::SPACE, engine::Key::J, engine::Key::K};

struct Rgb {
    int r, g, b;
};

Rgb ToRgb(engine::Color c) {
    auto v = [](float f) { return static_cast<int>(f * 255.0f + 0.5f); };
    return {v(c.r), v(c.g), v(c.b)};
}

bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct Frame {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // How many pixels of `rect` are near `color`.
    int Count(const engine::DrawRect& rect, Rgb color, int tolerance) const {
        int n = 0;
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.h) && y < height; ++y)
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w) && x < width; ++x)
                if (x >= 0 && y >= 0 && Near(At(x, y), color, tolerance)) ++n;
        return n;
    }
};

engine::GameObject* Find(const char* root, const char* child) {
    engine::GameObject* r = engine::SceneManager::ActiveScene()->FindRootObject(root);
    return r ? r->FindChild(child) : nullptr;
}

TEST(GameSceneScreenshotTest, MidPlayShowsFiveLanesTilesInTheirColoursTheScoreAndTheBars) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::vector<ChartNote> notes;
    for (int i = 0; i < 80; ++i) notes.push_back({1.0 + 0.25 * i, i % 5});
    std::string chart = "{\"identifier\":\"test_track\",\"bpm\":120,\"notes\":[";
    for (size_t i = 0; i < notes.size(); ++i)
        chart += (i ? "," : "") + std::string("{\"offsetSeconds\":") + std::to_string(notes[i].offset) +
                 ",\"lane\":" + std::to_string(notes[i].lane) + ",\"noteType\":\"short\",\"longNoteDuration\":0}";
    chart += "]}";
    GameSceneOptions options{chart};
    options.audioSeconds = 30;
    GameScene game(options);

    engine::SdlPlatform sdl(testsupport::ScreenshotWindow());
    ASSERT_TRUE(sdl.Initialise()) << "set SDL_VIDEODRIVER=dummy to run without a display";
    const testsupport::TempFolder ownFolder;
    const char* keep = std::getenv("RIFFLINE_TEST_SCREENSHOTS");
    const std::string shots = keep ? std::string(keep) : ownFolder.path().string();

    // Before the start the closed gate covers the screen: its doors meet in the middle.
    game.Step(10);
    Frame closed;
    ASSERT_TRUE(sdl.ReadPixels(closed.rgba, closed.width, closed.height));
    EXPECT_TRUE(sdl.SaveScreenshot(shots + "/game-scene-gate.png"));
    const Rgb door = ToRgb(scenes::HudLayout::Shipped().Element("gateDoor").color);
    for (int x : {100, 300, 1620, 1820}) EXPECT_TRUE(Near(closed.At(x, 540), door, 6)) << "x " << x;

    ASSERT_TRUE(game.StepUntilStarted());
    // Twenty hits (mana charges twice), one miss (health drops), then more hits.
    for (size_t i = 0; i < 24; ++i) {
        if (i == 20) continue;
        game.Key(LANE_KEYS[notes[i].lane], true, notes[i].offset);
        game.Key(LANE_KEYS[notes[i].lane], false, notes[i].offset + 0.05);
    }
    game.StepUntilTrackTime(8.0f);
    game.Step(3);

    Frame frame;
    ASSERT_TRUE(sdl.ReadPixels(frame.rgba, frame.width, frame.height));
    const std::string file = shots + "/game-scene-midplay.png";
    EXPECT_TRUE(sdl.SaveScreenshot(file));
    const engine::Vector2 screen{static_cast<float>(frame.width), static_cast<float>(frame.height)};
    ASSERT_EQ(frame.width, 1920);

    // Every live tile is drawn in its lane's colour at its place, and every lane has some.
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const auto& colors = game.layout().tileColors;
    bool laneSeen[5] = {};
    for (const auto& tile : game.conductor()->Tiles()) {
        const engine::Vector3 at = camera->WorldToScreenPoint(tile->transform().position());
        if (at.y < 40 || at.y > screen.y - 40) continue;
        auto* t = tile->GetComponent<Vellum::Music::Tile>();
        const int lane = t->lanePosition;
        const Rgb seen = frame.At(static_cast<int>(at.x), static_cast<int>(at.y));
        EXPECT_TRUE(Near(seen, ToRgb(colors[static_cast<size_t>(lane)].noteTileColor), 8))
            << "tile of lane " << lane << " drawn as (" << seen.r << "," << seen.g << "," << seen.b << ")";
        laneSeen[lane] = true;
    }
    for (int lane = 0; lane < 5; ++lane) EXPECT_TRUE(laneSeen[lane]) << "no tile in lane " << lane;

    // The score shows the play's score in white digits.
    engine::GameObject* scoreObject = Find("Canvas", "ScoreText");
    ASSERT_NE(scoreObject, nullptr);
    EXPECT_EQ(scoreObject->GetComponent<engine::Text>()->text,
              std::to_string(static_cast<int>(GameScene::Float("score"))));
    engine::DrawRect rect;
    ASSERT_TRUE(engine::UiLayout::ScreenRectOf(*scoreObject, screen, rect));
    EXPECT_GT(frame.Count(rect, {255, 255, 255}, 40), 200);
    EXPECT_EQ(GameScene::Int("manaPoint"), 40);

    // Health (lowered by the misses) and mana (two charges: 40 %) are filled from the left in their
    // colours as far as each bar shows.
    const auto& hud = scenes::HudLayout::Shipped();
    struct Bar {
        const char* name;
        const char* style;
    } bars[] = {{"HealthBar", "health"}, {"ManaBar", "mana"}};
    for (const Bar& bar : bars) {
        SCOPED_TRACE(bar.name);
        engine::GameObject* obj = Find("Canvas", bar.name);
        ASSERT_NE(obj, nullptr);
        ASSERT_TRUE(engine::UiLayout::ScreenRectOf(*obj, screen, rect));
        const Rgb fillColor = ToRgb(hud.Element(bar.style).color);
        const float fill = obj->GetComponent<StatsBar>()->ratio;
        EXPECT_GT(fill, 0.2f);
        EXPECT_LT(fill, 0.95f);
        const int y = static_cast<int>(rect.y + rect.h / 2);
        EXPECT_TRUE(Near(frame.At(static_cast<int>(rect.x + rect.w * (fill - 0.05f)), y), fillColor, 8));
        EXPECT_FALSE(Near(frame.At(static_cast<int>(rect.x + rect.w * (fill + 0.05f)), y), fillColor, 8));
    }
    sdl.Shutdown();
}

// The first row from the top, in column `x` between rows `from` and `to`, whose colour is near `color`.
int FirstRowNear(const Frame& frame, int x, int from, int to, Rgb color, int tolerance) {
    for (int y = from; y < to; ++y)
        if (Near(frame.At(x, y), color, tolerance)) return y;
    return -1;
}

TEST(GameSceneScreenshotTest, AtItsNotesTimeATileIsDrawnCentredOnTheDrawnTapLineForEveryTileSize) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    for (int difficulty : {2, 8}) {
        SCOPED_TRACE(difficulty);
        GameSceneOptions options{Chart({{2.0, 1}})};
        options.difficulty = difficulty;
        GameScene game(options);
        engine::SdlPlatform sdl(testsupport::ScreenshotWindow());
        ASSERT_TRUE(sdl.Initialise());
        ASSERT_TRUE(game.StepUntilStarted());
        game.StepUntilTrackTime(1.97f);
        Frame frame;
        ASSERT_TRUE(sdl.ReadPixels(frame.rgba, frame.width, frame.height));
        ASSERT_EQ(frame.height, 1080);
        const testsupport::TempFolder ownFolder;
        const char* keep = std::getenv("RIFFLINE_TEST_SCREENSHOTS");
        EXPECT_TRUE(sdl.SaveScreenshot((keep ? std::string(keep) : ownFolder.path().string()) + "/game-scene-tapline-" +
                                       std::to_string(difficulty) + ".png"));
        const auto& layout = game.layout();
        const float pixelsPerUnit = static_cast<float>(frame.height) / (2 * layout.cameraOrthographicSize);
        const engine::Camera* camera = engine::Camera::main();
        const Vellum::Music::Tile* tile = game.conductor()->Tiles().at(0)->GetComponent<Vellum::Music::Tile>();
        const int laneX = static_cast<int>(camera->WorldToScreenPoint({layout.laneX[1], 0, 0}).x);
        // The tile's top edge in its lane's colour; its centre lies half its drawn height below.
        const Rgb laneColor = ToRgb(layout.tileColors[1].noteTileColor);
        const int top = FirstRowNear(frame, laneX, 0, frame.height, laneColor, 10);
        ASSERT_GE(top, 0);
        const float height = tile->spriteView->size.y * pixelsPerUnit;
        const float drawnCentre = static_cast<float>(top) + height / 2;
        // The tap line where no pad covers it and the tile's glow does not reach: between lanes 3 and 4.
        const int gapX = static_cast<int>(camera->WorldToScreenPoint({layout.laneX[3] + layout.laneWidth / 2, 0, 0}).x);
        const Rgb lineColor = ToRgb(scenes::HudLayout::Shipped().world.Section("tapLine").color);
        const int lineTop = FirstRowNear(frame, gapX, frame.height / 2, frame.height, lineColor, 12);
        ASSERT_GE(lineTop, 0);
        int lineBottom = lineTop;
        while (lineBottom + 1 < frame.height && Near(frame.At(gapX, lineBottom + 1), lineColor, 12)) ++lineBottom;
        const float lineCentre = static_cast<float>(lineTop + lineBottom + 1) / 2;
        // Where the tile's centre must be at this frame's track time: it reaches the line at 2.0 s.
        const float early = 2.0f - game.conductor()->TrackPlayBackTimer();
        const float expected = lineCentre - early * layout.FallSpeed(3.0f) * pixelsPerUnit;
        EXPECT_NEAR(drawnCentre, expected, 2.0f) << "top " << top << ", line " << lineTop << "-" << lineBottom;
        sdl.Shutdown();
    }
}

}  // namespace

#endif
