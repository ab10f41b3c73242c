#include "gameplay/TileTrailMarker.h"

#include "engine/pool/ObjectPool.h"
#include "engine/runtime/GameObject.h"
#include "gameplay/Conductor.h"
#include "gameplay/Tile.h"

namespace Vellum::Music {

namespace {
// The trail stops this far below the tap line once its note is being played.
constexpr float TAP_LINE_OVERHANG = 0.16f;
constexpr float HELD_ALPHA = 0.9f;
constexpr float RELEASED_ALPHA = 0.1f;
}  // namespace

void TileTrailMarker::Awake() {
    Tile::ReserveName(gameObject());
    spriteView = GetComponent<engine::SpriteRenderer>();
    glowEffect = GetComponent<engine::GlowEffect>();
    isPassedTapline = false;
}

void TileTrailMarker::Start() {
    if (Conductor* conductor = Conductor::Instance()) timeShownInAdvance = conductor->timeShownInAdvance;
    if (glowEffect) glowEffect->SetEnabled(false);
}

void TileTrailMarker::OnDisable() {
    ResetState();
}

void TileTrailMarker::initialize(int32_t lane, float offset, engine::Vector3 spawn, engine::Vector3 tap,
                                 engine::Vector3 despawn, const TileColor& color) {
    lanePosition = lane;
    offsetSeconds = offset;
    spawnPosition = spawn;
    tapPosition = engine::Vector3(spawn.x, tap.y - TAP_LINE_OVERHANG, 0);
    despawnPosition = engine::Vector3(spawn.x, despawn.y, 0);
    transform().SetPosition(engine::Vector3(spawn.x, spawn.y, 0));
    SetName();
    SetColor(color);
}

void TileTrailMarker::SetName() {
    Tile::NameObject(gameObject(), "Trail", lanePosition, offsetSeconds);
}

void TileTrailMarker::SetColor(const TileColor& tileColor) {
    if (spriteView) spriteView->color = tileColor.noteTileColor.WithAlpha(defaultAlpha);
    if (glowEffect) glowEffect->glowColor = tileColor.glowColor;
}

void TileTrailMarker::LerpPlaying() {
    Conductor* conductor = Conductor::Instance();
    if (!conductor || timeShownInAdvance <= 0) return;
    const float t = timeShownInAdvance;
    const float p = (t - (offsetSeconds - conductor->DrawnTrackSeconds())) / (t / 0.8f);
    engine::Vector3 judged = spawnPosition + (despawnPosition - spawnPosition) * engine::Clamp01(p);
    judged.y -= drawnDropY;
    transform().SetPosition(judged);
}

float TileTrailMarker::JudgedY() const {
    return transform().position().y + drawnDropY;
}

void TileTrailMarker::Update() {
    if (JudgedY() <= tapPosition.y) isPassedTapline = true;
    LerpPlaying();
    if (!isPassedTapline) {
        if (!spriteView) return;
        float bottom = tapPosition.y;
        if (!tileIsTriggered) {
            // A marker whose head has gone (which only a hit does) reaches down to the tap line.
            engine::GameObject* head = tileLong.Get();
            bottom = head && head->activeInHierarchy() ? head->transform().position().y : tapPosition.y;
        }
        spriteView->size.y = JudgedY() - bottom;
    } else if (tileIsTriggered) {
        Despawn();
    }
}

void TileTrailMarker::Activate() {
    if (spriteView) spriteView->color.a = HELD_ALPHA;
    if (glowEffect) glowEffect->SetEnabled(true);
}

void TileTrailMarker::Deactivate() {
    if (spriteView) spriteView->color.a = RELEASED_ALPHA;
    if (glowEffect) glowEffect->SetEnabled(false);
}

void TileTrailMarker::Despawn() {
    engine::ObjectPool::Shared().Release(&gameObject());
}

void TileTrailMarker::ResetState() {
    isPassedTapline = false;
    tileIsTriggered = false;
    if (glowEffect) glowEffect->SetEnabled(false);
    if (spriteView) {
        spriteView->size.y = 0;
        spriteView->color.a = defaultAlpha;
    }
    drawnDropY = 0;
    transform().SetPosition(engine::Vector3(0, 0, 0));
}

}  // namespace Vellum::Music
