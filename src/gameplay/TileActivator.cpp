#include "gameplay/TileActivator.h"

#include <algorithm>
#include <cmath>

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/render/BurstEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/Ease.h"
#include "gameplay/Conductor.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/Tile.h"
#include "gameplay/TileArea.h"
#include "gameplay/TileLong.h"
#include "gameplay/TileTrailMarker.h"
#include "gameplay/replay/ReplayRecorder.h"
#include "gameplay/rules/PressRule.h"

namespace Vellum::Music {

namespace {

constexpr float FLASH_IN_SECONDS = 0.01f;
constexpr float FLASH_OUT_SECONDS = 0.08f;
constexpr float UPDATE_SCORE_INTERVAL_SECONDS = 0.5f;

engine::SpriteRenderer* SpriteOf(const engine::Ref<engine::GameObject>& obj) {
    engine::GameObject* o = obj.Get();
    return o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
}

}  // namespace

void TileActivator::Start() {
    const int vfx =
        SaveData::IsOpen() ? SaveData::Store().LoadInt(ToKey(PersistIdentifier::SETTING_VFX), 1) : 1;
    allowVFX = vfx != 0;
    conductor = Conductor::Instance();
    LaneEffectOff();
    if (auto* s = SpriteOf(tileEffect)) s->color = engine::Color::Clear();
    if (auto* s = SpriteOf(tileDoubleEffect)) s->color = engine::Color::Clear();
    // Until the track has loaded and chosen, flash the normal effect.
    if (!selectedTileEffect) selectedTileEffect = tileEffect;
}

void TileActivator::DestroyNote() {
    DestroyNote(-1.0);
}

Conductor* TileActivator::TheConductor() {
    return conductor.Get() ? conductor.Get() : Conductor::Instance();
}

void TileActivator::DestroyNote(double pressSeconds) {
    Conductor* c = TheConductor();
    if (pressSeconds >= 0 && c) {
        JudgeAt(c->JudgedTrackTimeAt(pressSeconds));
        return;
    }
    TileArea* area = tileArea.Get();
    if (!area) return;
    engine::GameObject* tileObject = area->tiles.empty() ? nullptr : area->tiles.front().Get();
    Tile* tile = tileObject ? tileObject->GetComponent<Tile>() : nullptr;
    if (!tile) {
        PressWithoutTile();
        return;
    }
    const float tapY = tapPosition ? tapPosition->transform().position().y : 0.0f;
    const float tileY = tileObject->transform().position().y;
    Judge(*tile, std::abs(tapY - tileY), c ? c->TrackSeconds() : 0);
}

void TileActivator::JudgeAt(double pressTrackSeconds) {
    TileArea* area = tileArea.Get();
    if (!area) return;
    engine::GameObject* tileObject = area->tiles.empty() ? nullptr : area->tiles.front().Get();
    Tile* tile = tileObject ? tileObject->GetComponent<Tile>() : nullptr;
    if (!tile) {
        PressWithoutTile();
        return;
    }
    const float tapY = tapPosition ? tapPosition->transform().position().y : 0.0f;
    const float tileY = tile->PositionAt(static_cast<float>(pressTrackSeconds)).y;
    Judge(*tile, std::abs(tapY - tileY), pressTrackSeconds);
}

void TileActivator::RecordInput(bool down, double judgedTrackSeconds) {
    ReplayRecorder* recorder = ReplayRecorder::Instance();
    const Conductor* c = TheConductor();
    // Inputs before the track starts judge nothing that a replay needs.
    if (!recorder || !c || !c->isStartedTrack) return;
    recorder->Record(down ? ReplayEventKind::PRESS : ReplayEventKind::RELEASE, lane, judgedTrackSeconds);
}

void TileActivator::PressAt(double judgedTrackSeconds) {
    RecordInput(true, judgedTrackSeconds);
    JudgeAt(judgedTrackSeconds);
    LaneEffectOn();
}

void TileActivator::ReleaseAt(double judgedTrackSeconds) {
    RecordInput(false, judgedTrackSeconds);
    if (incrementScoreMode) AccrueHold(judgedTrackSeconds);
    ReleaseHold();
    LaneEffectOff();
}

void TileActivator::PressWithoutTile() {
    ScoreManager* score = scoreManager.Get();
    if (!score) return;
    if (rules::JudgeEmptyPress(score->gameRuleSetting) == rules::EmptyPress::BREAKS_STREAK)
        score->ResetStreak();
}

bool TileActivator::PlayIsPausedAt(double platformSeconds) {
    const Conductor* c = TheConductor();
    return c && c->IsPausedAt(platformSeconds);
}

void TileActivator::Judge(Tile& tile, float precisionOffset, double pressTrackSeconds) {
    Conductor* c = TheConductor();
    if (c) {
        c->RemoveTile(&tile.gameObject());
        c->RecordHit(tile.lanePosition, static_cast<double>(tile.offsetSeconds),
                     pressTrackSeconds - tile.offsetSeconds);
    }
    tile.isPlayed = true;
    if (ScoreManager* score = scoreManager.Get()) score->AddScore(precisionOffset);
    if (tileActivatedEvent) tileActivatedEvent->Raise();
    if (tile.TileType() == Data::TileType::Long) {
        if (auto* tileLong = dynamic_cast<TileLong*>(&tile)) {
            incrementScoreMode = true;
            currentTileTrailMarker = tileLong->tileTrailMarker;
            if (engine::GameObject* marker = currentTileTrailMarker.Get())
                if (auto* trail = marker->GetComponent<TileTrailMarker>()) trail->Activate();
            tileLong->TriggerLongNote();
            longNoteTimer = 0;
            longNoteDuration = tileLong->LongNoteDuration();
            holdStartTrackSeconds_ = pressTrackSeconds;
            heldSeconds_ = 0;
        }
    }
    tile.Despawn();
    TriggerTileEffect();
    if (allowVFX) {
        if (engine::BurstEffect* fx = tapFX.Get()) {
            const float tapY = tapPosition ? tapPosition->transform().position().y : 0.0f;
            const engine::Vector2 point(transform().position().x, tapY);
            fx->PlayEffect(2, point);
            fx->PlayEffect(1, point);
        }
    }
}

void TileActivator::AccrueHold(double trackSeconds) {
    const double held = std::clamp(trackSeconds - holdStartTrackSeconds_, heldSeconds_,
                                   static_cast<double>(longNoteDuration));
    if (ScoreManager* score = scoreManager.Get()) score->AddScoreContinuously(heldSeconds_, held);
    heldSeconds_ = held;
    longNoteTimer = static_cast<float>(held);
}

void TileActivator::AccrueHoldUntil(double releaseSeconds) {
    Conductor* c = TheConductor();
    if (!c) return;
    const double judged = c->JudgedTrackTimeAt(releaseSeconds);
    RecordInput(false, judged);
    if (incrementScoreMode) AccrueHold(judged);
}

void TileActivator::InputCallback(const engine::InputAction::CallbackContext& context) {
    if (!context.performed()) return;
    Conductor* c = TheConductor();
    // The event says whether the key is down: a release lost on the way cannot invert the lane.
    if (!context.pressed) {
        isPressed = false;
        if (c) {
            ReleaseAt(c->JudgedTrackTimeAt(context.time));
        } else {
            ReleaseHold();
            LaneEffectOff();
        }
        return;
    }
    // A press is a press even when the lane believes its key is down (its release was lost): the
    // action fires once per real press of the key.
    isPressed = true;
    // A key that goes down while the play is paused judges nothing, now or after the resume.
    if (PlayIsPausedAt(context.time)) return;
    if (c && context.time >= 0) {
        PressAt(c->JudgedTrackTimeAt(context.time));
    } else {
        DestroyNote();
        LaneEffectOn();
    }
}

void TileActivator::ReleaseHold() {
    if (!incrementScoreMode) return;
    incrementScoreMode = false;
    if (updateScoreEvent) updateScoreEvent->Raise();
    if (engine::GameObject* marker = currentTileTrailMarker.Get())
        if (auto* trail = marker->GetComponent<TileTrailMarker>()) trail->Deactivate();
}

void TileActivator::LaneEffectOn() {
    if (auto* s = SpriteOf(laneEffect)) s->color = laneEffectColor.WithAlpha(1);
}

void TileActivator::LaneEffectOff() {
    if (auto* s = SpriteOf(laneEffect)) s->color = laneEffectColor.WithAlpha(0);
}

void TileActivator::TriggerTileEffect() {
    engine::SpriteRenderer* sprite = SpriteOf(selectedTileEffect);
    if (!sprite) return;
    flashFrom_ = sprite->color;
    flashStartSeconds_ = engine::Time::timeAsDouble();
    flashRunning_ = true;
}

void TileActivator::AdvanceFlash() {
    engine::SpriteRenderer* sprite = SpriteOf(selectedTileEffect);
    if (!sprite) {
        flashRunning_ = false;
        return;
    }
    const float elapsed = static_cast<float>(engine::Time::timeAsDouble() - flashStartSeconds_);
    // Like a tween, the flash moves from the frame after it was asked for.
    if (elapsed <= 0) return;
    using engine::tween::Ease;
    if (elapsed < FLASH_IN_SECONDS) {
        sprite->color = engine::Lerp(flashFrom_, engine::Color::White(),
                                     engine::tween::Evaluate(Ease::OutQuad, elapsed / FLASH_IN_SECONDS));
    } else if (elapsed < FLASH_IN_SECONDS + FLASH_OUT_SECONDS) {
        sprite->color = engine::Lerp(
            engine::Color::White(), engine::Color::Clear(),
            engine::tween::Evaluate(Ease::OutQuad, (elapsed - FLASH_IN_SECONDS) / FLASH_OUT_SECONDS));
    } else {
        sprite->color = engine::Color::Clear();
        flashRunning_ = false;
    }
}

void TileActivator::ChooseTileEffect() {
    Conductor* c = conductor.Get() ? conductor.Get() : Conductor::Instance();
    const bool bigger = c && c->UseBiggerTile();
    selectedTileEffect = bigger ? tileDoubleEffect : tileEffect;
    if (engine::GameObject* hidden = (bigger ? tileEffect : tileDoubleEffect).Get()) hidden->SetActive(false);
}

void TileActivator::Update() {
    if (flashRunning_) AdvanceFlash();
    if (!incrementScoreMode) return;
    // The hold scores the track time held, whatever the frame rate; it ends once the note's length is held.
    if (heldSeconds_ >= static_cast<double>(longNoteDuration)) {
        incrementScoreMode = false;
        return;
    }
    const double before = heldSeconds_;
    // On the judged timeline, like the press that began the hold and the release that ends it.
    if (Conductor* c = TheConductor()) AccrueHold(c->TrackSeconds() - c->audioOffsetSeconds);
    if (updateScoreEventTimer <= 0) {
        if (updateScoreEvent) updateScoreEvent->Raise();
        updateScoreEventTimer = UPDATE_SCORE_INTERVAL_SECONDS;
    }
    updateScoreEventTimer -= static_cast<float>(heldSeconds_ - before);
}

}  // namespace Vellum::Music
