// The authored look of the "Game" scene, read from assets/game/hud.json: where each counter, bar,
// panel and button sits on the 1920×1080 canvas with its font, size and colour, and the colours of the
// world behind the playfield. Missing elements read as an empty element at the centre (logged once).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/runtime/Math.h"

namespace scenes {

struct HudElement {
    engine::Vector2 pos{};
    engine::Vector2 size{100, 100};
    engine::Color color = engine::Color::White();
    std::string font;
    float fontSize = 36;
    nlohmann::json extra;  // further keys of the element (spacing, range, secondary colours)

    float Number(const char* key, float fallback) const;
    engine::Color ColorOf(const char* key, engine::Color fallback) const;
    engine::Vector2 VectorOf(const char* key, engine::Vector2 fallback) const;
    // The nested object under `key` read as an element of its own (empty when absent).
    HudElement Section(const char* key) const;
};

struct HudLayout {
    std::map<std::string, HudElement, std::less<>> elements;
    HudElement world;  // the "world" section, read through its extra keys

    const HudElement& Element(const std::string& name) const;

    // Reads the file; an empty layout (logged) when it is missing or not valid.
    static HudLayout Load(const std::filesystem::path& file);
    // The shipped layout from the assets folder, read once.
    static const HudLayout& Shipped();
};

}  // namespace scenes
