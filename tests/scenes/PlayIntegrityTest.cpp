// A play the player can trust, through the real "Game" scene played headless: whatever a button's
// operation throws, the game goes on; a pause judges nothing and a hold scores nothing; a click on the
// pause panel never presses the lane below it; a lane follows its key's own state; every play starts
// with full health and empty mana.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/UnlockTrackRecord.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/TileActivator.h"
#include "gameplay/TileArea.h"
#include "scenes/GameSceneFixture.h"
#include "ui/SFXManager.h"

namespace {

using testsupport::Chart;
using testsupport::GameScene;
using testsupport::GameSceneOptions;
using Vellum::Music::TileActivator;

engine::Button* PauseButton(const char* name) {
    engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("PauseCanvas");
    engine::GameObject* panel = canvas ? canvas->FindChild("PausePanel") : nullptr;
    engine::GameObject* button = panel ? panel->FindChild(name) : nullptr;
    return button ? button->GetComponent<engine::Button>() : nullptr;
}

engine::Button* TopPauseButton() {
    return engine::SceneManager::ActiveScene()
        ->FindRootObject("Canvas")
        ->FindChild("PauseButton")
        ->GetComponent<engine::Button>();
}

TileActivator* Lane(int i) {
    engine::GameObject* lanes = engine::SceneManager::ActiveScene()->FindRootObject("Lanes");
    return lanes->FindChild("Lane" + std::to_string(i))->GetComponent<TileActivator>();
}

// A screen point (input's convention) where a press reaches `target`, searched on a coarse grid; the
// point nearest the screen's centre column is taken, so that it lies over the middle lanes if it can.
std::optional<engine::Vector2> PointOn(const engine::Selectable* target) {
    const engine::Vector2 screen = engine::Camera::screenSize();
    std::optional<engine::Vector2> best;
    for (float y = 4; y < screen.y; y += 8) {
        for (float x = 4; x < screen.x; x += 8) {
            if (engine::EventSystem::Get().SelectableAt({x, y}) != target) continue;
            if (!best || std::abs(x - screen.x / 2) < std::abs(best->x - screen.x / 2))
                best = engine::Vector2{x, y};
        }
    }
    return best;
}

// A finger that goes down and up at `point` within one frame's input.
void Tap(GameScene& game, engine::Vector2 point) {
    engine::InputSystem& input = engine::InputSystem::Get();
    input.QueueTouch(3, engine::TouchPhase::BEGAN, point, game.platform.Now());
    game.Step();
    input.QueueTouch(3, engine::TouchPhase::ENDED, point, game.platform.Now());
    game.Step();
}

int Judged() {
    return GameScene::Int("perfect") + GameScene::Int("good") + GameScene::Int("fair");
}

TEST(PlayIntegrityTest, AButtonWhoseOperationThrowsIsLoggedAndTheGameGoesOn) {
    GameScene game({Chart({{2.0, 2}})});
    ASSERT_TRUE(game.StepUntilStarted());
    engine::Button* button = TopPauseButton();
    // An operation that needs a record this device never saved, as a purchase of an unknown track does.
    button->onClick.AddListener(
        [] { (void)SaveData::Store().LoadRecord<UnlockTrackRecord>("unlock_absent"); });
    game.Step();
    const std::optional<engine::Vector2> point = PointOn(button);
    ASSERT_TRUE(point.has_value()) << "the pause button can be pressed somewhere";
    Tap(game, *point);
    EXPECT_TRUE(
        engine::Log::Contains("A click on PauseButton failed: no saved record under key \"unlock_absent\""));
    const float before = game.conductor()->TrackPlayBackTimer();
    game.Step(30);
    EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Game");
    EXPECT_TRUE(game.conductor()->isPaused || game.conductor()->TrackPlayBackTimer() > before)
        << "frames go on";
}

TEST(PlayIntegrityTest, APauseJudgesNoPressAndScoresNoHoldAndResumingOverALaneJudgesNothing) {
    GameScene game({Chart({{2.0, 2}, {3.0, 1, "long", 2.0}})});
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(1.95f);  // the lane-2 tile is inside its hit area
    ASSERT_FALSE(Lane(2)->tileArea->tiles.empty());
    engine::InputSystem& input = engine::InputSystem::Get();
    input.QueueKey(engine::Key::ESCAPE, true, game.platform.Now());
    input.QueueKey(engine::Key::ESCAPE, false, game.platform.Now());
    game.Step(2);
    ASSERT_TRUE(game.conductor()->isPaused);

    // Keys and a finger on the lanes during the pause: nothing is judged, no streak is broken.
    input.QueueKey(engine::Key::SPACE, true, game.platform.Now());
    game.Step();
    input.QueueKey(engine::Key::SPACE, false, game.platform.Now());
    game.Step();
    EXPECT_EQ(Judged(), 0);
    EXPECT_FALSE(Lane(2)->tileArea->tiles.empty());

    // Resume with a tap on the panel's button, which lies over the middle lane.
    engine::Button* resume = PauseButton("Resume");
    ASSERT_NE(resume, nullptr);
    const std::optional<engine::Vector2> point = PointOn(resume);
    ASSERT_TRUE(point.has_value());
    const engine::Vector3 world = engine::Camera::main()->ScreenToWorldPoint(
        engine::Vector3(point->x, engine::Camera::screenSize().y - point->y, 0));
    EXPECT_NEAR(world.x, Lane(2)->transform().position().x, 0.6f) << "the button is over lane 2";
    Tap(game, *point);
    EXPECT_TRUE(game.conductor()->IsCountingDown());
    game.Step(60 * 3);
    EXPECT_FALSE(game.conductor()->isPaused);
    EXPECT_EQ(Judged(), 0) << "the tap on Resume pressed no lane";

    // A hold paused half-way scores nothing while paused.
    game.StepUntilTrackTime(2.9f);
    game.Key(engine::Key::F, true, 3.0);
    game.StepUntilTrackTime(3.5f);
    ASSERT_TRUE(Lane(1)->incrementScoreMode);
    input.QueueKey(engine::Key::ESCAPE, true, game.platform.Now());
    input.QueueKey(engine::Key::ESCAPE, false, game.platform.Now());
    game.Step(2);
    ASSERT_TRUE(game.conductor()->isPaused);
    const float scoreWhenPaused = GameScene::Float("score");
    game.Step(120);
    EXPECT_EQ(GameScene::Float("score"), scoreWhenPaused);
}

TEST(PlayIntegrityTest, ALaneFollowsTheStateItsKeyEventCarries) {
    GameScene game({Chart({{2.0, 3}, {2.5, 3}})});
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(2.0f);
    // Two presses with the release between them lost on the way: both are presses.
    engine::InputAction::CallbackContext press;
    press.phase = engine::InputActionPhase::PERFORMED;
    press.pressed = true;
    press.time = game.PlatformTimeOf(2.0);
    Lane(3)->InputCallback(press);
    EXPECT_EQ(Judged(), 1);
    game.StepUntilTrackTime(2.5f);
    press.time = game.PlatformTimeOf(2.5);
    Lane(3)->InputCallback(press);
    EXPECT_EQ(Judged(), 2) << "a press is never taken for a release";
    engine::InputAction::CallbackContext release = press;
    release.pressed = false;
    Lane(3)->InputCallback(release);
    Lane(3)->InputCallback(release);
    EXPECT_FALSE(Lane(3)->isPressed);
}

TEST(PlayIntegrityTest, ARestartedPlayStartsWithFullHealthAndEmptyMana) {
    GameScene game({Chart({{1.0, 0}, {1.2, 0}, {1.4, 0}})});
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(2.5f);  // all three missed
    ASSERT_EQ(GameScene::Int("healthPoint"), 70);
    Quillon::SO::SharedAssets::Int("manaPoint")->value = 60;
    game.conductor()->Restart();
    game.Step(60 * 3);
    ASSERT_EQ(engine::SceneManager::ActiveScene()->name(), "Game");
    EXPECT_EQ(GameScene::Int("healthPoint"), 100);
    EXPECT_EQ(GameScene::Int("manaPoint"), 0);
    EXPECT_EQ(GameScene::Int("healthDepleted"), 0);
}

TEST(PlayIntegrityTest, FullManaPulsesAndTheSpecialControlStartsTheModeWhichShowsItsSecondsLeft) {
    GameScene game({Chart({{8.0, 0}})});
    ASSERT_TRUE(game.StepUntilStarted());
    engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("Canvas");
    auto* button = canvas->FindChild("SpecialButton")->GetComponent<engine::Button>();
    auto* status = canvas->FindChild("SpecialStatus")->GetComponent<engine::Text>();
    auto* bar = canvas->FindChild("ManaBar")->GetComponent<engine::Image>();
    game.Step();
    EXPECT_FALSE(button->interactable) << "nothing to spend yet";
    const engine::Color resting = bar->color;
    const int64_t soundsBefore = SFXManager::PlayedCount();
    Quillon::SO::SharedAssets::Int("manaPoint")->value = 100;
    float brightest = 0;
    for (int i = 0; i < 60; ++i) {
        game.Step();
        brightest = std::max(brightest, bar->color.g);
    }
    EXPECT_GT(brightest, resting.g + 0.1f) << "the full bar pulses";
    EXPECT_EQ(SFXManager::PlayedCount(), soundsBefore + 1) << "one cue when mana fills";
    EXPECT_TRUE(button->interactable);
    EXPECT_EQ(status->text, "\u00d78!");

    const std::optional<engine::Vector2> point = PointOn(button);
    ASSERT_TRUE(point.has_value());
    Tap(game, *point);
    ASSERT_TRUE(ScoreManager::Instance()->isActivatedSpecial);
    EXPECT_EQ(GameScene::Int("manaPoint"), 0);
    EXPECT_EQ(status->text, "\u00d78  10 s");
    game.Step(60 * 3);
    EXPECT_EQ(status->text, "\u00d78  7 s");
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(Judged(), 0) << "the control pressed no lane";
}

TEST(PlayIntegrityTest, TheKeysShowUnderTheLanesEarlyInAPlayAndWhilePausedAndDepletedHealthIsShown) {
    std::initializer_list<testsupport::ChartNote> misses = {{1.0, 0}, {1.1, 1}, {1.2, 2}, {1.3, 3}, {1.4, 4},
                                                            {1.5, 0}, {1.6, 1}, {1.7, 2}, {1.8, 3}, {1.9, 4}};
    GameScene game({Chart(misses)});
    ASSERT_TRUE(game.StepUntilStarted());
    game.Step(2);
    engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("Canvas");
    engine::GameObject* laneKey = canvas->FindChild("KeyUI2");
    engine::GameObject* specialKey = canvas->FindChild("KeyUISpecial");
    EXPECT_TRUE(laneKey->activeSelf());
    EXPECT_EQ(laneKey->GetComponent<engine::Text>()->text, "Space");
    EXPECT_TRUE(specialKey->activeSelf());
    EXPECT_FALSE(specialKey->GetComponent<engine::Text>()->text.empty());
    engine::GameObject* depleted = canvas->FindChild("HealthDepleted");
    EXPECT_FALSE(depleted->activeSelf());

    game.StepUntilTrackTime(2.5f);  // ten misses: health reaches 0
    game.Step(60 * 2);
    EXPECT_FALSE(laneKey->activeSelf()) << "out of the way once the play runs";
    EXPECT_TRUE(depleted->activeSelf()) << "the player sees that health ran out";
    EXPECT_FALSE(game.conductor()->IsLeaving()) << "and the play goes on";

    game.conductor()->Pause();
    game.Step();
    EXPECT_TRUE(laneKey->activeSelf());
    EXPECT_TRUE(specialKey->activeSelf());
}

}  // namespace
