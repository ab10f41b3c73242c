// The play's counters, bars and buttons on screens of every shape: on 4:3 the side panels move in and
// narrow, so that on 4:3, 16:9 and 21:9 each of them lies inside the screen and beside the playfield.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/UiLayout.h"
#include "scenes/GameSceneFixture.h"

namespace {

using testsupport::Chart;
using testsupport::GameScene;

const engine::GameObject* Find(const engine::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (const auto& c : o.children())
        if (const engine::GameObject* f = Find(*c, name)) return f;
    return nullptr;
}

TEST(GameHudShapeTest, TheSidePanelsStayOnScreenAndBesideThePlayfieldOnEveryShape) {
    const char* sidePanels[] = {"ScoreLabel",  "ScoreText",  "AccuracyLabel",  "AccuracyText", "ArtworkFrame",
                                "StreakLabel", "StreakText", "MultiplierText", "HealthLabel",  "HealthFrame",
                                "HealthBar",   "ManaLabel",  "ManaFrame",      "ManaBar"};
    const struct { float w, h; } shapes[] = {{1440, 1080}, {1920, 1080}, {2520, 1080}, {2048, 1536}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(shape.w)) + "x" +
                     std::to_string(static_cast<int>(shape.h)));
        engine::Camera::SetScreenSize({shape.w, shape.h});
        GameScene game({Chart({{1.0, 2}})});
        game.Step(3);
        const float unit = shape.h / 1080;  // the canvas matches the height
        // The playfield spans 324 units either side of the centre.
        const float fieldLeft = shape.w / 2 - 324 * unit, fieldRight = shape.w / 2 + 324 * unit;
        const engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("Canvas");
        ASSERT_NE(canvas, nullptr);
        for (const char* name : sidePanels) {
            const engine::GameObject* o = Find(*canvas, name);
            ASSERT_NE(o, nullptr) << name;
            engine::DrawRect r;
            ASSERT_TRUE(engine::UiLayout::ScreenRectOf(*o, {shape.w, shape.h}, r));
            EXPECT_GE(r.x, 0) << name;
            EXPECT_LE(r.x + r.w, shape.w) << name;
            const bool left = r.x + r.w / 2 < shape.w / 2;
            if (left) {
                EXPECT_LE(r.x + r.w, fieldLeft + 0.5f) << name;
            } else {
                EXPECT_GE(r.x, fieldRight - 0.5f) << name;
            }
        }
        engine::DrawRect pause;
        ASSERT_TRUE(engine::UiLayout::ScreenRectOf(*Find(*canvas, "PauseButton"), {shape.w, shape.h}, pause));
        EXPECT_LE(pause.x + pause.w, shape.w);
    }
    engine::Camera::SetScreenSize({1920, 1080});
}

}  // namespace
