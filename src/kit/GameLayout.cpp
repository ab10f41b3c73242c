/*
 * Turns a JSON file into a GameLayout. Load starts from the defaults, overwrites what the document
 * supplies and returns a usable set of values even when the file is missing or malformed, so a
 * caller learns of a failure only through the log. Shipped runs Load once on the file in the
 * assets folder and shares that single result.
 */
#include "kit/GameLayout.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/AssetPaths.h"
#include "engine/app/Log.h"

namespace scenes {

namespace {

using nlohmann::json;

// The fallback covers a value that is absent or too short. A non-number inside the array makes get
// throw instead, which sends Load to its catch block. Alpha is optional: [1, 0.5, 0] reads with
// alpha 1.
engine::Color ColorFrom(const json& j, engine::Color fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

engine::Vector2 VectorFrom(const json& j, engine::Vector2 fallback) {
    if (!j.is_array() || j.size() < 2) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}

}  // namespace

GameLayout GameLayout::Load(const std::filesystem::path& file) {
    GameLayout layout;
    // The struct itself leaves tileColors empty, so one entry per lane is put in before any return
    // can happen.
    layout.tileColors.assign(LANE_COUNT, Vellum::Music::TileColor{});
    layout.laneEffectColors.fill(engine::Color::White());
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("The playfield layout could not be read from " + file.string() + "; defaults are used");
        return layout;
    }
    try {
        const json doc = json::parse(in);
        layout.cameraOrthographicSize = doc.value("cameraOrthographicSize", layout.cameraOrthographicSize);
        // Taken only with exactly five entries; a list of four leaves all the default lane
        // positions in place.
        if (auto it = doc.find("laneX"); it != doc.end() && it->is_array() && it->size() == LANE_COUNT)
            for (int i = 0; i < LANE_COUNT; ++i) layout.laneX[static_cast<size_t>(i)] = (*it)[static_cast<size_t>(i)].get<float>();
        layout.laneWidth = doc.value("laneWidth", layout.laneWidth);
        layout.spawnY = doc.value("spawnY", layout.spawnY);
        layout.tapY = doc.value("tapY", layout.tapY);
        layout.despawnY = doc.value("despawnY", layout.despawnY);
        layout.fairWindow = doc.value("fairWindow", layout.fairWindow);
        layout.tileColliderHeight = doc.value("tileColliderHeight", layout.tileColliderHeight);
        // An absent key yields a null json here, which VectorFrom answers with the default.
        layout.tileSize = VectorFrom(doc.value("tileSize", json()), layout.tileSize);
        layout.doubleTileSize = VectorFrom(doc.value("doubleTileSize", json()), layout.doubleTileSize);
        layout.trailWidth = doc.value("trailWidth", layout.trailWidth);
        layout.tileEffectSize = VectorFrom(doc.value("tileEffectSize", json()), layout.tileEffectSize);
        layout.tileDoubleEffectSize = VectorFrom(doc.value("tileDoubleEffectSize", json()), layout.tileDoubleEffectSize);
        layout.laneEffectSize = VectorFrom(doc.value("laneEffectSize", json()), layout.laneEffectSize);
        if (auto it = doc.find("tileColors"); it != doc.end() && it->is_array()) {
            // The file's list replaces the five defaults and sets the length; without the clear,
            // its colours would land behind the old ones.
            layout.tileColors.clear();
            for (const json& c : *it)
                layout.tileColors.push_back({ColorFrom(c.value("noteTileColor", json()), engine::Color::White()),
                                             ColorFrom(c.value("glowColor", json()), engine::Color::White())});
        }
        // Unlike laneX, a shorter list is accepted: three colours set lanes 0 to 2 and the others
        // stay white.
        if (auto it = doc.find("laneEffectColors"); it != doc.end() && it->is_array())
            for (size_t i = 0; i < LANE_COUNT && i < it->size(); ++i)
                layout.laneEffectColors[i] = ColorFrom((*it)[i], engine::Color::White());
        layout.damagePerHit = doc.value("damagePerHit", layout.damagePerHit);
        layout.maxManaPoint = doc.value("maxManaPoint", layout.maxManaPoint);
        layout.hitsPerManaCharge = doc.value("hitsPerManaCharge", layout.hitsPerManaCharge);
        if (auto it = doc.find("laneKeys"); it != doc.end() && it->is_array() && it->size() == LANE_COUNT)
            for (size_t i = 0; i < LANE_COUNT; ++i) layout.laneKeys[i] = (*it)[i].get<std::string>();
        if (auto it = doc.find("specialKeys"); it != doc.end() && it->is_array())
            layout.specialKeys = it->get<std::vector<std::string>>();
        layout.audioLoadTimeoutSeconds = doc.value("audioLoadTimeoutSeconds", layout.audioLoadTimeoutSeconds);
        if (auto it = doc.find("poolPrewarm"); it != doc.end() && it->is_object()) {
            layout.prewarmTiles = it->value("tile", layout.prewarmTiles);
            layout.prewarmLongTiles = it->value("tileLong", layout.prewarmLongTiles);
            layout.prewarmTrails = it->value("trail", layout.prewarmTrails);
        }
    } catch (const json::exception& e) {
        engine::Log::Error("The playfield layout in " + file.string() + " is not valid (" + e.what() +
                           "); defaults are used");
        // The exception may come halfway, with laneX already read and damagePerHit not, so the
        // partly filled layout is dropped and a fresh one gets the same two fills as at the start.
        GameLayout fallback;
        fallback.tileColors.assign(LANE_COUNT, Vellum::Music::TileColor{});
        fallback.laneEffectColors.fill(engine::Color::White());
        return fallback;
    }
    return layout;
}

const GameLayout& GameLayout::Shipped() {
    // Initialised on the first call; later edits to the file show up only in a new run.
    static const GameLayout layout = Load(AssetPaths::Root() / "game" / "playfield.json");
    return layout;
}

}  // namespace scenes
