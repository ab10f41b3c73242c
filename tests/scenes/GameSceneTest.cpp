// The "Game" scene built for real and played headless: spawning, judgement, holds, touches, the ways
// out of a play, mana and special mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameEventListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Scene.h"
#include "engine/time/Time.h"
#include "gameplay/EightfoldModeDisplay.h"
#include "gameplay/HealthDepletedNotice.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/TileActivator.h"
#include "gameplay/TileArea.h"
#include "gameplay/TileLong.h"
#include "gameplay/TileTrailMarker.h"
#include "scenes/GameSceneFixture.h"
#include "scenes/templates/GameTemplates.h"

namespace {

using testsupport::Chart;
using testsupport::GameScene;
using testsupport::GameSceneOptions;
using Vellum::Music::Conductor;
using Vellum::Music::Tile;
using Vellum::Music::TileActivator;
using Vellum::Music::TileLong;
using Vellum::Music::TileTrailMarker;
using Vellum::Music::Data::TileType;

// The index is the lane number, so lane 2 is SPACE. Tests that play a generated chart look up the
// key for a note with `LANE_KEYS[note.lane]`, which needs lanes from 0 to 4.
const engine::Key LANE_KEYS[] = {engine::Key::D, engine::Key::F, engine::Key::SPACE, engine::Key::J,
                                 engine::Key::K};

// The lane is looked up by name in whichever scene is active at the call. Neither lookup is
// checked, so call it only while the built "Game" scene is active, and not after a test has moved
// on to the menu.
TileActivator* Lane(int i) {
    engine::GameObject* lanes = engine::SceneManager::ActiveScene()->FindRootObject("Lanes");
    return lanes->FindChild("Lane" + std::to_string(i))->GetComponent<TileActivator>();
}

// The index counts the conductor's current tiles, not the chart's notes. Once a tile is judged and
// removed the rest move down: after the first of two notes is hit, `TileAt(0)` is the second. `at`
// throws when there is no such tile, so tests step past the spawn time first.
Tile* TileAt(size_t index) {
    return Conductor::Instance()->Tiles().at(index)->GetComponent<Tile>();
}

// Counts raises of a channel.
struct ChannelCounter {
    // The response captures `this`, so the counter must stay at one address while the channel can
    // be raised. Tests create it after the GameScene, and the authoring scope lasts until both the
    // channel and the response are set.
    explicit ChannelCounter(const char* channel) {
        engine::AuthoringScope scope;
        auto* listener = engine::GameObject::Create(std::string("count ") + channel)
                             ->AddComponent<Quillon::SO::GameEventListener>();
        listener->gameEvent = Quillon::SO::SharedAssets::Event(channel);
        listener->response.Add([this] { ++count; });
    }
    int count = 0;
};

// A tile falls for 3 s before its note's time, so a note at 1.0 s spawns at track time -2. The 3 s
// lead-in starts the clock at -3, which leaves one second of empty playfield before the first
// tile.
TEST(GameSceneTest, ALeadInSpawnsTheFirstNoteASecondAfterThePlayfieldAppearsAndStartsTheMusicAtZero) {
    GameScene game({Chart({{1.0, 2}})});
    ASSERT_TRUE(game.StepUntilStarted());
    const double shownAt = engine::Time::timeAsDouble();
    EXPECT_FLOAT_EQ(game.conductor()->LeadInSeconds(), 3.0f);  // 1 s, less the 2 s the note would fall early
    while (game.conductor()->Tiles().empty()) {
        EXPECT_FALSE(game.conductor()->audioSource->isPlaying()) << "the music waits for the lead-in";
        game.Step();
    }
    // The tolerance is one and a half frames at 60 frames a second, because a spawn can be seen
    // only at a frame boundary.
    EXPECT_NEAR(engine::Time::timeAsDouble() - shownAt, 1.0, 1.5 / 60);
    game.Step();  // it takes its place from the clock, at the top of its fall
    Tile* tile = TileAt(0);
    const auto& layout = game.layout();
    const float t = game.conductor()->TrackPlayBackTimer();
    // Share of the whole path already fallen. The tap line lies at 80 % of the path and is reached
    // in 3 s, so the full path takes 3 / 0.8 = 3.75 s. One frame after the spawn, at t = -1.983,
    // about 0.017 s have passed and p is about 0.004.
    const float p = (3.0f - (1.0f - t)) / (3.0f / 0.8f);
    EXPECT_LT(p, 0.02f);
    EXPECT_NEAR(tile->transform().position().y, layout.spawnY + (layout.despawnY - layout.spawnY) * p, 1e-4f);
    EXPECT_EQ(tile->transform().position().x, layout.laneX[2]);
    // The music is scheduled shortly before the track's zero, for that very instant.
    while (game.conductor()->TrackPlayBackTimer() < -0.06f) {
        // The loop stops 0.06 s short of zero because the source may already be scheduled in that
        // last stretch; before it, playing would be too early.
        EXPECT_FALSE(game.conductor()->audioSource->isPlaying());
        game.Step();
    }
    game.StepUntilTrackTime(0.5f);
    EXPECT_TRUE(game.conductor()->audioSource->isPlaying());
    // The audio position and the track clock advance separately, so they are compared with a
    // margin of 0.03 s instead of exactly.
    EXPECT_NEAR(game.conductor()->audioSource->time(), game.conductor()->TrackPlayBackTimer(), 0.03);
}

// The lanes are given as 3 then 1, so an order sorted by lane would fail. Just one tile exists
// after the first spawning frame, and the second follows one step later although both notes are
// due together.
TEST(GameSceneTest, NotesAtOneTimeSpawnInConsecutiveFramesInChartOrder) {
    GameScene game({Chart({{5.0, 3}, {5.0, 1}})});
    ASSERT_TRUE(game.StepUntilStarted());
    while (game.conductor()->Tiles().empty()) game.Step();
    EXPECT_EQ(TileAt(0)->lanePosition, 3);
    game.Step();
    ASSERT_EQ(game.conductor()->Tiles().size(), 2u);
    EXPECT_EQ(TileAt(1)->lanePosition, 1);
}

TEST(GameSceneTest, ChartQuirksSpawnSafely) {
    struct Case {
        int lane;
        const char* type;
        int drawnInLane;
        TileType tileType;
    } cases[] = {
        {7, "short", 0, TileType::Short},  // a lane outside 0 to 4 falls in lane 0, with lane 0's colour
        {-1, "short", 0, TileType::Short},
        {4, "Long", 4, TileType::Short},  // only the exact "long" makes a long note
        {4, "long", 4, TileType::Long},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lane) + c.type);
        GameScene game({Chart({{2.0, c.lane, c.type, 1.0}})});
        ASSERT_TRUE(game.StepUntilStarted());
        // A note at 2.0 s spawns at -1.0 s, so at -0.5 s its tile is out and still far from being
        // judged or missed.
        game.StepUntilTrackTime(-0.5f);
        ASSERT_EQ(game.conductor()->Tiles().size(), 1u);
        Tile* tile = TileAt(0);
        EXPECT_EQ(tile->transform().position().x, game.layout().laneX[static_cast<size_t>(c.drawnInLane)]);
        EXPECT_EQ(tile->TileType(), c.tileType);
        // The reported type and the actual class must agree: a tile that claims to be long but is
        // not a TileLong would break code that casts it to reach the trail.
        EXPECT_EQ(dynamic_cast<TileLong*>(tile) != nullptr, c.tileType == TileType::Long);
        EXPECT_EQ(tile->spriteView->color,
                  game.layout().tileColors[static_cast<size_t>(c.drawnInLane)].noteTileColor);
    }
}

TEST(GameSceneTest, AStoredStartIndexAndWholeNumbersWithAPointStillPlayEveryNoteFromTheFirst) {
    std::string chart = Chart({{1.0, 0}, {1.5, 1}, {2.0, 2}});
    // The 9 characters replaced are exactly `"bpm":120` as Chart writes it. If that text changes,
    // `find` fails and `replace` throws, so this line has to follow the helper's format.
    chart.replace(chart.find("\"bpm\":120"), 9, "\"bpm\":120.0,\"currentNoteIndex\":2");
    GameScene game({chart});
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(0.5f);
    // The notes spawn at -2.0, -1.5 and -1.0 s, so by 0.5 s they are all out. Had the stored index
    // 2 been honoured, the list would hold just the note at 2.0 s.
    ASSERT_EQ(game.conductor()->Tiles().size(), 3u);
    EXPECT_FLOAT_EQ(TileAt(0)->offsetSeconds, 1.0f);
    EXPECT_EQ(game.conductor()->bpm(), 120);
}

TEST(GameSceneTest, EasyTracksPlayWithBiggerTilesOnALoweredPlayfield) {
    // These are the two sides of the limit: 6 is the highest difficulty that still gets the bigger
    // tiles, and 7 is the first with the normal ones.
    for (int difficulty : {6, 7}) {
        SCOPED_TRACE(difficulty);
        GameSceneOptions o{Chart({{2.0, 1}})};
        o.difficulty = difficulty;
        GameScene game(o);
        engine::GameObject* table =
            engine::SceneManager::ActiveScene()->FindRootObject("Playfield")->FindChild("GameTable");
        // Both heights are read before the start, because the playfield is lowered while the play
        // starts. The later checks compare against these values, so reading them after
        // StepUntilStarted would hide the drop.
        const float tableY = table->transform().position().y;
        const float effectY = Lane(0)->laneEffect->transform().position().y;
        ASSERT_TRUE(game.StepUntilStarted());
        const bool bigger = difficulty <= 6;
        const float drop = bigger ? 0.16f : 0.0f;
        EXPECT_NEAR(table->transform().position().y, tableY - drop, 1e-5f);
        EXPECT_NEAR(Lane(0)->laneEffect->transform().position().y, effectY - drop, 1e-5f);
        const auto& templates = scenes::GameTemplates::Get();
        EXPECT_EQ(game.conductor()->selectedTileTemplate, bigger ? templates.tileDouble : templates.tile);
        EXPECT_EQ(game.conductor()->selectedTileLongTemplate,
                  bigger ? templates.tileDoubleLong : templates.tileLong);
        EXPECT_EQ(Lane(0)->selectedTileEffect, bigger ? Lane(0)->tileDoubleEffect : Lane(0)->tileEffect);
        // Exactly one of the two effect objects is active, the one that matches the chosen tile
        // size.
        EXPECT_EQ(Lane(0)->tileEffect->activeSelf(), !bigger);
        EXPECT_EQ(Lane(0)->tileDoubleEffect->activeSelf(), bigger);
    }
}

// The height at which the renderer draws a sprite's centre when its object stands at `y`.
float DrawnCentreY(const engine::SpriteRenderer& view, float y) {
    // The pivot is a fraction of the drawn height, measured from the bottom edge. The bottom is
    // therefore at y - pivot * h and the centre h / 2 above it: a pivot of 0.5 gives y itself, a
    // pivot of 1 gives y - h / 2.
    const float h = view.size.y * view.transform().lossyScale().y;
    return y - view.pivot.y * h + h / 2;
}

TEST(GameSceneTest, AtANotesTimeItsTileAndTrailAreDrawnOnTheDrawnTapLineForEveryTileSize) {
    // Difficulty 2 plays with the bigger tiles on the lowered playfield and 8 with the normal
    // ones, so both the tiles and the line are checked in either layout.
    for (int difficulty : {2, 8}) {
        SCOPED_TRACE(difficulty);
        GameSceneOptions o{Chart({{2.0, 1}, {2.0, 3, "long", 1.0}})};
        o.difficulty = difficulty;
        GameScene game(o);
        ASSERT_TRUE(game.StepUntilStarted());
        game.StepUntilTrackTime(1.5f);
        ASSERT_EQ(game.conductor()->Tiles().size(), 2u);
        engine::GameObject* line = engine::SceneManager::ActiveScene()
                                       ->FindRootObject("Playfield")
                                       ->FindChild("GameTableBottomLine");
        const float drawnLineY =
            DrawnCentreY(*line->GetComponent<engine::SpriteRenderer>(), line->transform().position().y);
        for (size_t i = 0; i < 2; ++i) {
            Tile* tile = TileAt(i);
            // PositionAt gives the place for exactly 2.0 s, so the check does not depend on where
            // a frame happens to fall. Tile and line may have different pivots, which is why their
            // drawn centres are compared and not their object positions.
            EXPECT_NEAR(DrawnCentreY(*tile->spriteView, tile->PositionAt(2.0f).y), drawnLineY, 1e-4f) << i;
        }
        // The trail's top meets the drawn line at the long note's end.
        auto* trail = dynamic_cast<TileLong*>(TileAt(1))->tileTrailMarker->GetComponent<TileTrailMarker>();
        game.Key(engine::Key::J, true, 2.0);  // held, so that the trail plays on to its end
        // The long note ends at 2.0 + 1.0 = 3.0 s. The test stops just before that, while the
        // trail is still in play.
        game.StepUntilTrackTime(2.95f);
        const float drawnTop = trail->transform().position().y;  // a top pivot: the object is the top edge
        const float fallPerSecond = game.layout().FallSpeed(3.0f);
        // The top edge is carried forward over the time left. At 2.95 s that is 0.05 s of falling,
        // subtracted because tiles move down; using the real clock value keeps the result
        // independent of the frame reached.
        const float atEnd = drawnTop - (3.0f - game.conductor()->TrackPlayBackTimer()) * fallPerSecond;
        EXPECT_NEAR(atEnd, drawnLineY, 2e-3f);
    }
}

TEST(GameSceneTest, OfTwoTilesInOneLaneThePressJudgesTheLowerFirst) {
    GameScene game({Chart({{2.0, 2}, {2.1, 2}})});
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(2.0f);
    // Both tiles must be in the lane's area at once, or the press would have no choice to make.
    ASSERT_EQ(Lane(2)->tileArea->tiles.size(), 2u);
    game.Key(engine::Key::SPACE, true, 2.02);
    game.Key(engine::Key::SPACE, false, 2.04);
    game.Step(3);
    const float speed = game.layout().FallSpeed(3.0f);
    // The precision is a distance, the time error multiplied by the fall speed. The press at 2.02
    // s is 0.02 s from the lower tile and 0.08 s from the upper one, so judging the wrong tile
    // would give four times this value.
    EXPECT_NEAR(GameScene::Float("lastPrecision"), 0.02f * speed, 1e-4f);
    ASSERT_EQ(game.conductor()->Tiles().size(), 1u);
    EXPECT_FLOAT_EQ(TileAt(0)->offsetSeconds, 2.1f);
    game.Key(engine::Key::SPACE, true, 2.1);
    game.Step(2);
    // The second press is exactly on its note's time, so the remaining tile is judged with no
    // error.
    EXPECT_NEAR(GameScene::Float("lastPrecision"), 0.0f, 1e-4f);
    EXPECT_EQ(GameScene::Int("perfect"), 2);
    EXPECT_TRUE(game.conductor()->Tiles().empty());
}

TEST(GameSceneTest, APressOnAnEmptyLaneHighlightsItAndBreaksTheStreakWithoutAMiss) {
    GameScene game({Chart({{1.0, 0}, {1.2, 1}, {4.0, 0}})});
    ASSERT_TRUE(game.StepUntilStarted());
    game.Key(engine::Key::D, true, 1.0);
    game.Key(engine::Key::D, false, 1.05);
    game.Key(engine::Key::F, true, 1.2);
    game.Key(engine::Key::F, false, 1.25);
    game.Step(2);
    // The streak has to be above zero first, otherwise the later check for zero would prove
    // nothing.
    ASSERT_EQ(GameScene::Int("streak"), 2);
    // Lane 4 has no note in this chart, so the press finds nothing to judge. The score stays at
    // two perfects of 100 points.
    game.Key(engine::Key::K, true, 1.5);
    game.Step(2);
    EXPECT_EQ(Lane(4)->laneEffect->GetComponent<engine::SpriteRenderer>()->color.a, 1.0f);
    EXPECT_EQ(GameScene::Int("streak"), 0) << "an empty press breaks the streak";
    EXPECT_EQ(GameScene::Int("missed"), 0) << "and counts no miss";
    EXPECT_EQ(GameScene::Int("perfect"), 2);
    EXPECT_EQ(GameScene::Float("score"), 200.0f);
    game.Key(engine::Key::K, false, 1.6);
    game.Step(2);
    EXPECT_EQ(Lane(4)->laneEffect->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f);
}

TEST(GameSceneTest, AHeldLongNoteScoresItsLengthAndALetGoTurnsItsTrailFaint) {
    struct Case {
        double releaseAt;
        bool early;
    } cases[] = {{3.7, false}, {2.6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.releaseAt);
        GameScene game({Chart({{2.0, 1, "long", 1.5}})});
        ChannelCounter updates("updateScoreEvent");
        ASSERT_TRUE(game.StepUntilStarted());
        game.StepUntilTrackTime(1.9f);
        auto* tileLong = dynamic_cast<TileLong*>(TileAt(0));
        ASSERT_NE(tileLong, nullptr);
        auto* trail = tileLong->tileTrailMarker->GetComponent<TileTrailMarker>();
        game.Key(engine::Key::F, true, 2.0);
        game.StepUntilTrackTime(2.5f);
        EXPECT_TRUE(Lane(1)->incrementScoreMode);
        EXPECT_FLOAT_EQ(trail->spriteView->color.a, 0.9f);
        EXPECT_TRUE(trail->glowEffect->enabled());
        // Frames are run up to the release before the counter is read, so that the updates raised
        // during the hold are already counted and just the one from the let-go is left.
        game.StepUntilDue(c.releaseAt);
        const int beforeRelease = updates.count;
        game.Key(engine::Key::F, false, c.releaseAt);
        game.StepUntilTrackTime(static_cast<float>(c.releaseAt) + 0.05f);
        // The 100 points for the hit itself are taken off, which leaves the hold's share. It grows
        // by 100 points a second: 60 for 0.6 s and 150 for the full 1.5 s, give or take one
        // frame's worth.
        const float held = GameScene::Float("score") - 100.0f;
        if (c.early) {
            EXPECT_NEAR(held, 100.0f * 0.6f, 100.0f / 60 + 0.01f);
            EXPECT_FLOAT_EQ(trail->spriteView->color.a, 0.1f);
            EXPECT_FALSE(trail->glowEffect->enabled());
            EXPECT_EQ(updates.count, beforeRelease + 1);  // the let-go tells the display once more
            game.StepUntilTrackTime(3.9f);  // the faint trail falls on and despawns at the tap line
            EXPECT_FALSE(trail->gameObject().activeSelf());
        } else {
            // The key stays down until 3.7 s, yet the score stops at the note's length: holding
            // past the end earns nothing more.
            EXPECT_NEAR(held, 150.0f, 100.0f / 60 + 0.01f);
            EXPECT_FALSE(Lane(1)->incrementScoreMode);
        }
        EXPECT_EQ(GameScene::Int("missed"), 0);
    }
}

TEST(GameSceneTest, TouchesPressTheLaneUnderTheFingerAndLetGoOfTheSameLane) {
    GameScene game({Chart({{2.0, 1}, {2.0, 3, "long", 1.0}})});
    ASSERT_TRUE(game.StepUntilStarted());
    game.StepUntilTrackTime(1.95f);
    engine::Camera* camera = engine::Camera::main();
    const float screenHeight = engine::Camera::screenSize().y;
    auto touchPoint = [&](float worldX, float worldY) {
        // WorldToScreenPoint counts y from the top of the screen, so it is flipped for the touch.
        engine::Vector3 s = camera->WorldToScreenPoint({worldX, worldY, 0});
        return engine::Vector2(s.x, screenHeight - s.y);  // touches count from the bottom
    };
    const auto& layout = game.layout();
    auto& input = engine::InputSystem::Get();
    game.StepUntilDue(2.0);
    // Touches carry times on the platform's clock, so the track time is converted. One shared
    // instant for the four fingers makes the judgements independent of the order in which they are
    // queued.
    const double at = game.PlatformTimeOf(2.0);
    // The touches land at different heights, 0, -2 and 1, and still press their lanes: the lane is
    // chosen by the horizontal position.
    input.QueueTouch(1, engine::TouchPhase::BEGAN, touchPoint(layout.laneX[1], 0), at);
    input.QueueTouch(2, engine::TouchPhase::BEGAN, touchPoint(layout.laneX[3], -2), at);
    input.QueueTouch(3, engine::TouchPhase::BEGAN, touchPoint(layout.laneX[0], 1), at);  // an empty lane
    input.QueueTouch(4, engine::TouchPhase::BEGAN, touchPoint(layout.laneX[4] + 3, 0),
                     at);  // beside the lanes
    game.Step(2);
    EXPECT_EQ(GameScene::Int("perfect"), 2);  // both lanes judged in the same frame, at the touch's instant
    EXPECT_TRUE(Lane(3)->incrementScoreMode);
    EXPECT_EQ(Lane(0)->laneEffect->GetComponent<engine::SpriteRenderer>()->color.a, 1.0f);
    // The holding finger slides out of its lane (onto lane 4), then lifts: lane 3 lets go, lane 4 is never
    // pressed.
    game.StepUntilDue(2.3);
    // A finger stays bound to the lane where it began, so moving it neither ends the hold in lane
    // 3 nor presses lane 4.
    input.QueueTouch(2, engine::TouchPhase::MOVED, touchPoint(layout.laneX[4], -2), game.PlatformTimeOf(2.3));
    game.StepUntilTrackTime(2.5f);
    EXPECT_TRUE(Lane(3)->incrementScoreMode);
    EXPECT_EQ(Lane(4)->laneEffect->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f);
    game.StepUntilDue(2.6);
    // The finger is lifted over lane 4, but its id leads back to lane 3, which must be the one to
    // let go.
    input.QueueTouch(2, engine::TouchPhase::ENDED, touchPoint(layout.laneX[4], -2), game.PlatformTimeOf(2.6));
    input.QueueTouch(1, engine::TouchPhase::ENDED, touchPoint(layout.laneX[1], 0), game.PlatformTimeOf(2.6));
    game.Step(3);
    EXPECT_FALSE(Lane(3)->incrementScoreMode);
    EXPECT_FALSE(Lane(3)->currentTileTrailMarker);
    EXPECT_EQ(Lane(3)->laneEffect->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f);
    EXPECT_EQ(Lane(1)->laneEffect->GetComponent<engine::SpriteRenderer>()->color.a, 0.0f);
    // The sum is still 2 after the lifts: the empty touch, the slide and the releases have added
    // no judgement.
    EXPECT_EQ(GameScene::Int("perfect") + GameScene::Int("good") + GameScene::Int("fair"), 2);
}

TEST(GameSceneTest, FullManaAndTheSpecialKeyMakeEveryHitCountEightfoldForTenSeconds) {
    // 50 notes charge the mana to full (a step every 10th hit of the streak), then the key is pressed.
    std::vector<testsupport::ChartNote> notes;
    // Note i is at 1.0 + 0.25 * i, so the fiftieth (i = 49) is at 13.25 s and the one used to
    // measure the bonus (i = 50) at 13.5 s. The special key at 13.3 s fits between them.
    for (int i = 0; i < 52; ++i) notes.push_back({1.0 + 0.25 * i, i % 5});
    notes.push_back({30.0, 2});
    std::string chart = "{\"notes\":[";
    for (size_t i = 0; i < notes.size(); ++i)
        chart += std::string(i ? "," : "") + "{\"offsetSeconds\":" + std::to_string(notes[i].offset) +
                 ",\"lane\":" + std::to_string(notes[i].lane) + ",\"noteType\":\"short\"}";
    chart += "]}";
    GameSceneOptions o{chart};
    // The audio has to be longer than the chart, whose last note is at 30 s.
    o.audioSeconds = 35;
    GameScene game(o);
    ASSERT_TRUE(game.StepUntilStarted());
    for (int i = 0; i < 50; ++i) {
        game.Key(LANE_KEYS[notes[static_cast<size_t>(i)].lane], true, notes[static_cast<size_t>(i)].offset);
        game.Key(LANE_KEYS[notes[static_cast<size_t>(i)].lane], false,
                 notes[static_cast<size_t>(i)].offset + 0.05);
        // The clock is moved just past the release before the next note, 0.25 s later, is played,
        // so presses and releases are handled one note at a time.
        game.StepUntilTrackTime(static_cast<float>(notes[static_cast<size_t>(i)].offset) + 0.06f);
    }
    // Fifty hits in a row give five charges of 20. A single miss would restart the streak and
    // leave the mana short of 100.
    EXPECT_EQ(GameScene::Int("manaPoint"), 100);
    // The mode has its own look: the rails and beams burn in its colour, and take their own back after.
    auto* display = engine::SceneManager::ActiveScene()
                        ->FindRootObject("Canvas")
                        ->FindChild("SpecialStatus")
                        ->GetComponent<EightfoldModeDisplay>();
    ASSERT_FALSE(display->auraSprites.empty());
    // The colour is copied before the key is pressed, because the mode overwrites it and the end
    // of the test needs the original.
    const engine::Color railBefore = display->auraSprites[0]->color;
    game.Key(engine::Key::LEFT_SHIFT, true, 13.3);
    game.StepUntilTrackTime(13.35f);
    EXPECT_TRUE(engine::Log::Contains("Activate Special Streak Bonus"));
    EXPECT_FLOAT_EQ(display->auraSprites[0]->color.g, display->auraColor.g);
    EXPECT_EQ(GameScene::Int("manaPoint"), 0);
    const float before = GameScene::Float("score");
    game.Key(LANE_KEYS[notes[50].lane], true, notes[50].offset);
    game.StepUntilTrackTime(static_cast<float>(notes[50].offset) + 0.05f);
    // A perfect is worth 100 points, so eightfold it adds 800. The score is read after the
    // activation, which keeps the earlier hits out of the difference.
    EXPECT_EQ(GameScene::Float("score") - before, 800.0f);
    EXPECT_TRUE(ScoreManager::Instance()->isActivatedSpecial);
    // The mode began at 13.3 s and lasts ten seconds, so it is over at 23.3 s; the extra 0.1 s
    // leaves room for the frame that ends it.
    game.StepUntilTrackTime(13.3f + 10.1f);
    EXPECT_FALSE(ScoreManager::Instance()->isActivatedSpecial);
    EXPECT_FLOAT_EQ(display->auraSprites[0]->color.g, railBefore.g);
    EXPECT_FLOAT_EQ(display->auraSprites[0]->color.a, railBefore.a);
}

TEST(GameSceneTest, AudioThatNeverArrivesLeavesThePlayForTheMenu) {
    GameSceneOptions o{Chart({{2.0, 1}})};
    o.serveAudio = false;
    GameScene game(o);
    // The wait is limited to 240 frames, four seconds, so a play that hangs fails the checks below
    // and does not block the run.
    for (int i = 0; i < 60 * 4 && engine::SceneManager::ActiveScene()->name() == "Game"; ++i) game.Step();
    EXPECT_TRUE(engine::Log::Contains("The play cannot start"));
    EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Menu");
    // The loop ends on the first frame where the menu is active, and the flag is still set then.
    // The next test steps a little further and finds it cleared.
    EXPECT_TRUE(GameManager::Instance()->backFromGameSceneForced);
}

TEST(GameSceneTest, LeavingEarlyClosesTheGateAndOpensTheMenuAfterTwoAndAHalfSeconds) {
    GameScene game({Chart({{3.0, 1}})});
    ChannelCounter forceQuit("forceQuitGameEvent");
    ChannelCounter closed("gateClosedEvent");
    ASSERT_TRUE(game.StepUntilStarted());
    game.conductor()->ForceToMenuScene();
    // The event is raised inside the call itself, before another frame has run.
    EXPECT_EQ(forceQuit.count, 1);
    // 125 frames are about 2.08 s: the gate has closed, but the menu is not yet due. The 30 frames
    // below bring the total to 155, about 2.58 s, just past the change at 2.5 s.
    game.Step(2 * 60 + 5);
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Game");
    game.Step(30);
    EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Menu");
    // The menu's first screen was chosen for a play that was left, which consumes both flags.
    EXPECT_FALSE(GameManager::Instance()->backFromGameScene);
    EXPECT_FALSE(GameManager::Instance()->backFromGameSceneForced);
}

}  // namespace
