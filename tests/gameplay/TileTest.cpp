// The fall and glow of a tile, and its reset when it goes back to the pool.
#include <gtest/gtest.h>

#include "engine/app/Log.h"
#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Tile.h"

namespace {

using Vellum::Music::Tile;
using Vellum::Music::TileColor;

Tile* MakeTile() {
    engine::AuthoringScope scope;
    engine::GameObject* obj = engine::GameObject::Create("tile");
    obj->AddComponent<engine::SpriteRenderer>();
    obj->AddComponent<engine::GlowEffect>();
    return obj->AddComponent<Tile>();
}

TEST(TileTest, WithThreeSecondsShownTheGlowPeaksAtTheNoteAndRestsElsewhere) {
    engine::Runtime runtime;
    Tile* tile = MakeTile();
    tile->timeShownInAdvance = 3;
    tile->offsetSeconds = 10;
    struct Case {
        float secondsBefore;
        float brightness;
        float tolerance;
    } cases[] = {
        {0.0f, 7.0f, 1e-4f},    // on the tap line
        {0.0437f, 4.5f, 0.01f}, // p ≈ 0.7883
        {0.1f, 2.0f, 0.0f},     // p ≈ 0.7733: before the glow starts
        {-0.05f, 2.0f, 0.0f},   // just past the tap line it drops back
        {3.0f, 2.0f, 0.0f},     // at its spawn
    };
    for (const Case& c : cases) {
        const float p = tile->ProgressAt(10 - c.secondsBefore);
        EXPECT_NEAR(Tile::GlowBrightnessFor(p), c.brightness, c.tolerance) << c.secondsBefore;
    }
    EXPECT_FLOAT_EQ(tile->ProgressAt(7), 0.0f);
    EXPECT_FLOAT_EQ(tile->ProgressAt(10), 0.8f);
    EXPECT_FLOAT_EQ(tile->ProgressAt(10.75f), 1.0f);
}

TEST(TileTest, FallsStraightDownItsLaneToTheDespawnHeightAndStaysThere) {
    engine::Runtime runtime;
    Tile* tile = MakeTile();
    tile->timeShownInAdvance = 3;
    tile->initializeTile(3, 10, {1.2f, 5.5f, 0}, {0, -5.75f, 0}, TileColor{});
    EXPECT_EQ(tile->gameObject().name(), "Tile 3: 10");
    EXPECT_EQ(tile->transform().position(), engine::Vector3(1.2f, 5.5f, 0));
    EXPECT_NEAR(tile->PositionAt(10).y, 5.5f - 0.8f * 11.25f, 1e-5f);
    EXPECT_EQ(tile->PositionAt(10).x, 1.2f);
    EXPECT_EQ(tile->PositionAt(20), engine::Vector3(1.2f, -5.75f, 0));
    EXPECT_EQ(tile->PositionAt(0), engine::Vector3(1.2f, 5.5f, 0));
}

TEST(TileTest, GoingBackToThePoolResetsItAndTheNextSpawnShowsItsNewLanesColour) {
    engine::Runtime runtime;
    Tile* tile = MakeTile();
    const TileColor red{{1, 0, 0, 1}, {1, 0.5f, 0, 1}};
    tile->initializeTile(0, 2, {0, 5, 0}, {0, -5, 0}, red);
    tile->isPlayed = true;
    tile->glowEffect->glowBrightness = 6;
    tile->gameObject().SetActive(false);
    EXPECT_EQ(tile->spriteView->color, engine::Color::White());
    EXPECT_EQ(tile->glowEffect->glowColor, engine::Color::White());
    EXPECT_EQ(tile->glowEffect->glowBrightness, 2.0f);
    EXPECT_FALSE(tile->isPlayed);
    tile->gameObject().SetActive(true);
    const TileColor blue{{0, 0, 1, 1}, {0, 0.5f, 1, 1}};
    tile->initializeTile(4, 3, {2, 5, 0}, {0, -5, 0}, blue);
    EXPECT_EQ(tile->spriteView->color, blue.noteTileColor);
    EXPECT_EQ(tile->glowEffect->glowColor, blue.glowColor);
    EXPECT_EQ(tile->gameObject().name(), "Tile 4: 3");
}

}  // namespace
