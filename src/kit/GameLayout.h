// The authored values of the "Game" scene and its templates, read from assets/game/playfield.json:
// lane geometry, tile sizes and colours, damage and mana, lane keys. Missing keys keep the defaults
// below, which are the shipped values.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Math.h"
#include "gameplay/TileColor.h"

namespace scenes {

struct GameLayout {
    static constexpr int LANE_COUNT = 5;
    // Physics layers: lanes answer touches and meet nothing; tiles meet the areas, not each other.
    static constexpr int LANES_LAYER = 8;
    static constexpr int TILES_LAYER = 9;
    static constexpr int AREAS_LAYER = 10;

    float cameraOrthographicSize = 5;
    std::array<float, LANE_COUNT> laneX{-2.4f, -1.2f, 0, 1.2f, 2.4f};
    float laneWidth = 1.2f;
    float spawnY = 5.5f;
    float tapY = -3.5f;
    float despawnY = -5.75f;
    // A tile can be judged while its centre is closer than this to the tap line (the hit area's reach).
    float fairWindow = 0.75f;
    float tileColliderHeight = 0.3f;
    engine::Vector2 tileSize{1.1f, 0.3f};
    engine::Vector2 doubleTileSize{1.15f, 0.5f};
    float trailWidth = 0.5f;
    engine::Vector2 tileEffectSize{1.2f, 0.4f};
    engine::Vector2 tileDoubleEffectSize{1.2f, 0.6f};
    engine::Vector2 laneEffectSize{1.2f, 10};
    std::vector<Vellum::Music::TileColor> tileColors;
    std::array<engine::Color, LANE_COUNT> laneEffectColors{};
    int damagePerHit = 10;
    int maxManaPoint = 100;
    int hitsPerManaCharge = 10;
    std::array<std::string, LANE_COUNT> laneKeys{"<Keyboard>/d", "<Keyboard>/f", "<Keyboard>/space", "<Keyboard>/j",
                                                 "<Keyboard>/k"};
    std::vector<std::string> specialKeys{"<Keyboard>/leftShift", "<Keyboard>/enter"};
    float audioLoadTimeoutSeconds = 30;
    int prewarmTiles = 48, prewarmLongTiles = 16, prewarmTrails = 16;

    // The fall speed in world units per second for a note speed of `timeShownInAdvance` seconds.
    float FallSpeed(float timeShownInAdvance) const { return (spawnY - despawnY) / (1.25f * timeShownInAdvance); }

    // Reads the file; the defaults (logged) when it is missing or not valid.
    static GameLayout Load(const std::filesystem::path& file);
    // The shipped layout from the assets folder, read once.
    static const GameLayout& Shipped();
};

}  // namespace scenes
