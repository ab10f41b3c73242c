// One lane: the thing the player presses. A press judges the lowest tile in the lane's hit area by its
// distance from the tap point at the instant of the press, scores it, removes it and flashes the lane;
// a long note then scores every frame while it is held. Keys reach it through InputCallback, touches
// through TouchManager.
#pragma once

#include <cstdint>
#include <memory>

#include "core/GameEvent.h"
#include "engine/input/InputAction.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

class ScoreManager;
class TileArea;

namespace engine {
class BurstEffect;
class GameObject;
}  // namespace engine

namespace Vellum::Music {

class Conductor;
class Tile;

class TileActivator : public engine::Component {
public:
    // Authored.
    int32_t lane = 0;                             // 0 to 4, left to right
    engine::Ref<engine::GameObject> tapPosition;  // its height is the reference of the judgement
    engine::Ref<ScoreManager> scoreManager;
    engine::Ref<TileArea> tileArea;
    engine::Ref<engine::GameObject> laneEffect;                    // the lane's highlight sprite
    engine::Ref<engine::GameObject> tileEffect, tileDoubleEffect;  // flash sprites, normal and bigger tiles
    engine::Ref<engine::BurstEffect> tapFX;                        // presets 1 and 2 are played
    engine::Color laneEffectColor = engine::Color::White();
    std::shared_ptr<Quillon::SO::GameEvent> tileActivatedEvent, updateScoreEvent;

    // Run time.
    bool incrementScoreMode = false;  // a long note of this lane is held and scored
    engine::Ref<engine::GameObject> currentTileTrailMarker;
    engine::Ref<engine::GameObject> selectedTileEffect;
    engine::Ref<Conductor> conductor;
    float updateScoreEventTimer =
        0;                    // seconds until the next display update while holding; kept between holds
    float longNoteTimer = 0;  // track seconds held so far
    float longNoteDuration = 0;
    bool allowVFX = true;
    bool isPressed = false;  // the lane's key is down (key path only)

    // Judges the lowest tile in the hit area where it stands now. A press that finds no tile there
    // follows the rules' empty-press rule (by default it breaks the streak, counting no miss).
    void DestroyNote();
    // Judges it where it stood at platform time `pressSeconds` (the input event's own stamp), so the
    // precision does not depend on the frame that happens to deliver the press.
    void DestroyNote(double pressSeconds);
    // The lane's release at platform time `releaseSeconds` (a release event's own stamp), kept by a
    // running recorder: the held long note scores up to then, not up to the frame that delivers it.
    void AccrueHoldUntil(double releaseSeconds);
    // A press judged at `judgedTrackSeconds` (the play clock at the press's instant less the audio
    // offset): the key, touch and replay paths all end here, and a running recorder keeps it.
    void PressAt(double judgedTrackSeconds);
    // The release of the lane at `judgedTrackSeconds`: the held long note scores up to then and ends.
    void ReleaseAt(double judgedTrackSeconds);
    // The lane's key action, performed once when the key goes down and once when it comes up; the
    // event's own pressed state decides which. Presses while the play is paused judge nothing.
    void InputCallback(const engine::InputAction::CallbackContext& context);
    void LaneEffectOn();
    void LaneEffectOff();
    // Flashes the tile effect: to opaque white in 0.01 s, then to transparent white in 0.08 s.
    void TriggerTileEffect();
    void ChooseTileEffect();

    void Start() override;
    void Update() override;

private:
    Conductor* TheConductor();
    // Judges the lowest tile in the hit area where it stood at track time `pressTrackSeconds`.
    void JudgeAt(double pressTrackSeconds);
    void RecordInput(bool down, double judgedTrackSeconds);
    // `pressTrackSeconds`: the track time of the press, for the signed offset and the hold's start.
    void Judge(Tile& tile, float precisionOffset, double pressTrackSeconds);
    // Adds the hold's points for the track time held up to `trackSeconds` (at most the note's length).
    void AccrueHold(double trackSeconds);
    void PressWithoutTile();
    void ReleaseHold();
    bool PlayIsPausedAt(double platformSeconds);
    void AdvanceFlash();
    // The flash runs here rather than as a tween so that a hit allocates nothing.
    // The hold: the track time it began at and the track seconds already scored.
    double holdStartTrackSeconds_ = 0;
    double heldSeconds_ = 0;
    bool flashRunning_ = false;
    double flashStartSeconds_ = 0;
    engine::Color flashFrom_ = engine::Color::Clear();
};

}  // namespace Vellum::Music
