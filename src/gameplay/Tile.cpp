#include "gameplay/Tile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "engine/pool/ObjectPool.h"
#include "engine/runtime/GameObject.h"
#include "gameplay/Conductor.h"

namespace Vellum::Music {

namespace {
// The tap line lies at 80 % of the fall; the glow rises over the last stretch before it.
constexpr float TAP_PROGRESS = 0.8f;
constexpr float GLOW_START_PROGRESS = 0.7767f;
constexpr float GLOW_SPAN = TAP_PROGRESS - GLOW_START_PROGRESS;  // 0.023299992 in single precision
constexpr float GLOW_REST = 2.0f;
constexpr float GLOW_PEAK = 7.0f;
}  // namespace

void Tile::NameObject(engine::GameObject& obj, const char* prefix, int32_t lane, float offset) {
    char buffer[64];
    char* end = buffer + sizeof(buffer);
    char* out = buffer;
    const size_t prefixLength = std::min(std::strlen(prefix), sizeof(buffer) - 32);
    std::memcpy(out, prefix, prefixLength);
    out += prefixLength;
    *out++ = ' ';
    out = std::to_chars(out, end, lane).ptr;
    *out++ = ':';
    *out++ = ' ';
    out = std::to_chars(out, end, offset).ptr;
    obj.AssignName(std::string_view(buffer, static_cast<size_t>(out - buffer)));
}

void Tile::ReserveName(engine::GameObject& obj) {
    const std::string original = obj.name();
    obj.AssignName(std::string_view("                                        "));  // 40: any "TileLong l: offset"
    obj.AssignName(original);
}

void Tile::Awake() {
    ReserveName(gameObject());
    spriteView = GetComponent<engine::SpriteRenderer>();
    glowEffect = GetComponent<engine::GlowEffect>();
    isPlayed = false;
}

void Tile::Start() {
    if (Conductor* conductor = Conductor::Instance()) timeShownInAdvance = conductor->timeShownInAdvance;
}

void Tile::Update() { LerpPlaying(); }

void Tile::OnDisable() { ResetState(); }

void Tile::initializeTile(int32_t lane, float offset, engine::Vector3 spawn, engine::Vector3 despawn,
                          const TileColor& tileColor) {
    lanePosition = lane;
    offsetSeconds = offset;
    spawnPosition = spawn;
    despawnPosition = engine::Vector3(spawn.x, despawn.y, 0);
    transform().SetPosition(engine::Vector3(spawn.x, spawn.y, 0));
    SetName();
    SetColor(tileColor);
}

void Tile::SetName() { NameObject(gameObject(), "Tile", lanePosition, offsetSeconds); }

void Tile::SetColor(const TileColor& tileColor) {
    if (spriteView) spriteView->color = tileColor.noteTileColor;
    if (glowEffect) glowEffect->glowColor = tileColor.glowColor;
}

float Tile::ProgressAt(float trackSeconds) const {
    const float t = timeShownInAdvance;
    return (t - (offsetSeconds - trackSeconds)) / (t / TAP_PROGRESS);
}

engine::Vector3 Tile::PositionAt(float trackSeconds) const {
    if (timeShownInAdvance <= 0) return transform().position();  // not started yet: still at its spawn point
    const float p = engine::Clamp01(ProgressAt(trackSeconds));
    return spawnPosition + (despawnPosition - spawnPosition) * p;
}

float Tile::GlowBrightnessFor(float p) {
    const float g = (p >= GLOW_START_PROGRESS && p <= TAP_PROGRESS) ? (p - GLOW_START_PROGRESS) / GLOW_SPAN : 0.0f;
    return GLOW_REST + (GLOW_PEAK - GLOW_REST) * g;
}

void Tile::LerpPlaying() {
    Conductor* conductor = Conductor::Instance();
    if (!conductor || timeShownInAdvance <= 0) return;
    const float trackSeconds = conductor->DrawnTrackSeconds();
    const float p = ProgressAt(trackSeconds);
    if (glowEffect) glowEffect->glowBrightness = GlowBrightnessFor(p);
    const float clamped = engine::Clamp01(p);
    transform().SetPosition(spawnPosition + (despawnPosition - spawnPosition) * clamped);
}

void Tile::ResetState() {
    if (spriteView) spriteView->color = engine::Color::White();
    if (glowEffect) {
        glowEffect->glowColor = engine::Color::White();
        glowEffect->glowBrightness = GLOW_REST;
    }
    isPlayed = false;
}

void Tile::Despawn() {
    if (Conductor* conductor = Conductor::Instance()) conductor->RemoveTile(&gameObject());
    engine::ObjectPool::Shared().Release(&gameObject());
}

}  // namespace Vellum::Music
