// The end of a long note and the trail drawn from it down to its head (or, once the note is being played,
// down to the tap line). It falls by the same formula as tiles, at the note's end time, and despawns
// itself once it has passed the tap line after its note was hit.
#pragma once

#include <cstdint>

#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "gameplay/TileColor.h"

namespace engine {
class GameObject;
}

namespace Vellum::Music {

class TileTrailMarker : public engine::Component {
public:
    engine::Ref<engine::GameObject> tileLong;  // the long tile it belongs to (set by the conductor)
    int32_t lanePosition = 0;
    float offsetSeconds = 0;  // the long note's end on the track
    engine::Vector3 spawnPosition;
    engine::Vector3 tapPosition;
    engine::Vector3 despawnPosition;
    float timeShownInAdvance = 0;
    bool isPassedTapline = false;
    bool tileIsTriggered = false;  // the long note's head has been hit
    engine::SpriteRenderer* spriteView = nullptr;
    engine::GlowEffect* glowEffect = nullptr;
    float defaultAlpha = 150.0f / 255.0f;  // the trail's resting opacity
    // The trail is drawn this far below where it is judged to be (the lowered playfield of the bigger
    // tiles); its positions above are the judged ones.
    float drawnDropY = 0;

    virtual void initialize(int32_t lane, float offset, engine::Vector3 spawn, engine::Vector3 tap,
                            engine::Vector3 despawn, const TileColor& color);
    virtual void SetName();
    virtual void SetColor(const TileColor& tileColor);
    virtual void LerpPlaying();
    virtual void ResetState();
    // Held: nearly opaque with its glow. Let go: faint, without glow.
    void Activate();
    void Deactivate();
    void Despawn();
    // Its judged height (where the fall formula puts it), whatever the drawing offset.
    float JudgedY() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
};

}  // namespace Vellum::Music
