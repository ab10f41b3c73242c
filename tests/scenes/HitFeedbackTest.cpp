// What a hit looks like in the built "Game" scene: sparks scaled to the judgement, the lane's flash on a
// perfect, and how little of it is left with reduced flashing.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/render/BurstEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Scene.h"
#include "gameplay/TileActivator.h"
#include "scenes/GameSceneFixture.h"

namespace {

using testsupport::Chart;
using testsupport::GameScene;
using Vellum::Music::TileActivator;

TileActivator* Lane(int i) {
    // The lookup goes through the active scene and is unchecked, so it needs the built "Game"
    // scene.
    engine::GameObject* lanes = engine::SceneManager::ActiveScene()->FindRootObject("Lanes");
    return lanes->FindChild("Lane" + std::to_string(i))->GetComponent<TileActivator>();
}

std::vector<int> PresetsPlayed(const TileActivator* lane) {
    // Just the bursts still alive are listed, so call this soon after the hit. Sorting makes the
    // result independent of the order in which they were thrown.
    std::vector<int> presets;
    for (const auto& burst : lane->tapFX->liveBursts()) presets.push_back(burst.preset);
    std::sort(presets.begin(), presets.end());
    return presets;
}

float FlashAlpha(const TileActivator* lane) {
    return lane->perfectFlash->GetComponent<engine::SpriteRenderer>()->color.a;
}

// One note in lane 2 at 2 s, pressed `lateSeconds` after it; the frame right after the press is left.
void HitLate(GameScene& game, double lateSeconds) {
    // A failed ASSERT leaves just this helper, not the test that called it; the judgement count
    // checked right after the call then stops the test.
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(1.9f);
    game.Key(engine::Key::SPACE, true, 2.0 + lateSeconds);
    game.Key(engine::Key::SPACE, false, 2.05 + lateSeconds);
    // The clock stops about 0.02 s after the press, before the release at 0.05 s, while the sparks
    // and the flash are still there to be examined.
    game.StepUntilTrackTime(static_cast<float>(2.0 + lateSeconds) + 0.02f);
}

TEST(HitFeedbackTest, APerfectThrowsBigSparksAndARingAndFlashesItsLaneForAnInstant) {
    GameScene game({Chart({{2.0, 2}})});
    HitLate(game, 0);
    ASSERT_EQ(GameScene::Int("perfect"), 1);
    const TileActivator* lane = Lane(2);
    EXPECT_EQ(PresetsPlayed(lane), (std::vector<int>{2, 3}));
    EXPECT_GT(FlashAlpha(lane), 0.1f);
    // Thirty frames are half a second, by which time the flash must have faded to exactly zero.
    game.Step(30);
    EXPECT_EQ(FlashAlpha(lane), 0.0f) << "the flash is over within half a second";
}

TEST(HitFeedbackTest, AFairHitThrowsOnlyAFewSmallSparksAndNoFlash) {
    GameScene game({Chart({{2.0, 2}})});
    // A press 0.2 s late is still a hit, but judged no better than fair.
    HitLate(game, 0.2);
    ASSERT_EQ(GameScene::Int("fair"), 1);
    const TileActivator* lane = Lane(2);
    EXPECT_EQ(PresetsPlayed(lane), (std::vector<int>{4}));
    EXPECT_EQ(FlashAlpha(lane), 0.0f);
    const auto& presets = lane->tapFX->presets;
    ASSERT_EQ(presets.size(), 4u);
    // Preset numbers start at 1 and the vector at 0, so `presets[3]` is the fair hit's preset 4
    // and `presets[2]` the perfect's preset 3. Both are measured against preset 1, the plain
    // sparks.
    EXPECT_LT(presets[3].particleCount, presets[0].particleCount);
    EXPECT_GT(presets[2].particleCount, presets[0].particleCount);
}

TEST(HitFeedbackTest, WithReducedFlashingAPerfectOnlyThrowsPlainSparks) {
    GameScene game({Chart({{2.0, 2}})});
    // The setting is stored after the scene is built but before the press, so it must take effect
    // without rebuilding the scene.
    SaveData::Store().SaveInt(ToKey(PersistIdentifier::SETTING_REDUCE_FLASHING), 1);
    HitLate(game, 0);
    ASSERT_EQ(GameScene::Int("perfect"), 1);
    const TileActivator* lane = Lane(2);
    // The judgement is still a perfect; just its look changes, from presets 2 and 3 to the plain
    // preset 1.
    EXPECT_EQ(PresetsPlayed(lane), (std::vector<int>{1}));
    EXPECT_EQ(FlashAlpha(lane), 0.0f);
    EXPECT_EQ(lane->tileEffect->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f)
        << "no white tile flash";
}

}  // namespace
