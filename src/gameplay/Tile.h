// A falling note tile. It does not move by speed: every frame it computes its position from the
// conductor's track time, so it is exactly where its time says at any frame rate and stands still while
// the play is paused. It brightens its glow as it reaches the tap line. Tiles come from the object pool
// (the conductor spawns them) and go back to it when judged, missed or finished.
#pragma once

#include <cstdint>

#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "gameplay/TileColor.h"
#include "records/TileType.h"

namespace engine {
class GameObject;
}

namespace Vellum::Music {

class Tile : public engine::Component {
public:
    bool isPlayed = false;  // a lane has judged it
    int32_t lanePosition = 0;
    float offsetSeconds = 0;  // the note's time on the track
    engine::Vector3 spawnPosition;
    engine::Vector3 despawnPosition;
    float timeShownInAdvance = 0;  // copied from the conductor when the object first starts
    Data::TileType tileType = Data::TileType::Short;
    engine::SpriteRenderer* spriteView = nullptr;  // found on the same object when created
    engine::GlowEffect* glowEffect = nullptr;

    Data::TileType TileType() const { return tileType; }
    void SetTileType(Data::TileType type) { tileType = type; }

    // Falls straight down its own lane from the spawn point to the height of the common despawn point.
    virtual void initializeTile(int32_t lane, float offset, engine::Vector3 spawn, engine::Vector3 despawn,
                                const TileColor& tileColor);
    virtual void SetName();
    virtual void SetColor(const TileColor& tileColor);
    // Position and glow from the conductor's current track time.
    virtual void LerpPlaying();
    virtual void ResetState();
    // Leaves the conductor's list of live tiles and goes back to the pool at once.
    void Despawn();

    // The fall at track time `trackSeconds`: 0 at spawn, 0.8 on the tap line at the note's time, 1 at the
    // despawn height (a quarter of timeShownInAdvance later). Not clamped.
    float ProgressAt(float trackSeconds) const;
    // Where the tile stands at track time `trackSeconds` (the judgement of a press uses the press's own time).
    engine::Vector3 PositionAt(float trackSeconds) const;
    // Glow brightness for fall progress p: 2 at rest, rising to 7 just before the tap line.
    static float GlowBrightnessFor(float progress);
    // Names `obj` "{prefix} {lane}: {offset}" without allocating once the name has grown (pooled objects).
    static void NameObject(engine::GameObject& obj, const char* prefix, int32_t lane, float offset);
    // Gives the object's name room for every later NameObject, once, when the pool builds it.
    static void ReserveName(engine::GameObject& obj);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
};

}  // namespace Vellum::Music
