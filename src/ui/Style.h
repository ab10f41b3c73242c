// The game's look as authored data (assets/ui/style.json): named palette colours, each world's accent and
// card texture, the faces and type scale, spacing, borders, motion and the button state tints. Scene
// builders and components ask it by name, e.g. `Style::Get().Colour("ember")`; layout files may name a
// palette colour instead of giving numbers ("bone", or "ember@0.4" for a given opacity).
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"

class Style {
public:
    // The shipped style, read once from the assets folder.
    static const Style& Get();
    // Reads a style file; an empty style (logged) when it is missing or not valid.
    static Style Load(const std::filesystem::path& file);
    // Reads a style from its JSON document (unknown keys are ignored).
    static Style FromJson(const nlohmann::json& doc);

    // A palette colour by name; magenta (logged once per name) when the palette has no such colour.
    engine::Color Colour(std::string_view name) const;
    bool HasColour(std::string_view name) const;
    // A colour written as [r, g, b(, a)], "name" or "name@alpha"; nothing when it is neither.
    std::optional<engine::Color> ParseColour(const nlohmann::json& value) const;

    // The accent of a world (its sub-genre's colour), the ember accent for a world without one.
    engine::Color WorldAccent(std::string_view worldId) const;
    // The procedural texture kind of a world's card ("brushed", "frost"…), "brushed" by default.
    std::string WorldTexture(std::string_view worldId) const;

    // A face by role ("display", "numbers", "body", "bodyBold"), the body face when unknown.
    std::string Face(std::string_view role) const;
    // A type size in interface units by name, `fallback` when unknown.
    float TypeSize(std::string_view name, float fallback) const;
    // Any number of a section ("spacing", "borders", "motion", "feedback"), `fallback` when absent.
    float Number(std::string_view section, std::string_view key, float fallback) const;
    // The tint of a button state ("normal", "highlighted", "pressed", "selected", "disabled").
    engine::Color ButtonTint(std::string_view state) const;
    // The streak values that are marked during a play, ascending.
    std::vector<int> StreakMilestones() const;

    const nlohmann::json& document() const { return doc_; }

private:
    nlohmann::json doc_ = nlohmann::json::object();
    std::map<std::string, engine::Color, std::less<>> palette_;
};
