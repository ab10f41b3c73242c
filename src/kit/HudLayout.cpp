/*
 * Reads named screen elements from JSON and hands them out by name. Load turns each entry into a
 * HudElement through ElementFrom, which fills the common fields and keeps the whole object in
 * extra, where the accessor methods look up further keys. A field of the wrong type falls back on
 * its own, while text that does not parse makes Load discard everything.
 */
#include "kit/HudLayout.h"

#include <fstream>

#include "core/AssetPaths.h"
#include "engine/app/Log.h"

namespace scenes {

namespace {

using nlohmann::json;

engine::Color ColorFrom(const json& j, engine::Color fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    // Checked up front so that a stray string costs this one colour and not the whole file, since
    // get would throw.
    for (const json& v : j)
        if (!v.is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

engine::Vector2 VectorFrom(const json& j, engine::Vector2 fallback) {
    if (!j.is_array() || j.size() < 2 || !j[0].is_number() || !j[1].is_number()) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}

HudElement ElementFrom(const json& j) {
    HudElement e;
    if (!j.is_object()) return e;
    e.pos = VectorFrom(j.value("pos", json()), e.pos);
    e.size = VectorFrom(j.value("size", json()), e.size);
    e.color = ColorFrom(j.value("color", json()), e.color);
    if (auto it = j.find("font"); it != j.end() && it->is_string()) e.font = it->get<std::string>();
    if (auto it = j.find("fontSize"); it != j.end() && it->is_number()) e.fontSize = it->get<float>();
    // The copy includes pos, size and the rest, and nested objects too, so Section can be called
    // again on its own result.
    e.extra = j;
    return e;
}

}  // namespace

float HudElement::Number(const char* key, float fallback) const {
    // A default element has a null extra, so this check lets the accessors work on elements that
    // were never filled.
    if (!extra.is_object()) return fallback;
    auto it = extra.find(key);
    return it != extra.end() && it->is_number() ? it->get<float>() : fallback;
}

engine::Color HudElement::ColorOf(const char* key, engine::Color fallback) const {
    if (!extra.is_object()) return fallback;
    auto it = extra.find(key);
    return it != extra.end() ? ColorFrom(*it, fallback) : fallback;
}

engine::Vector2 HudElement::VectorOf(const char* key, engine::Vector2 fallback) const {
    if (!extra.is_object()) return fallback;
    auto it = extra.find(key);
    return it != extra.end() ? VectorFrom(*it, fallback) : fallback;
}

HudElement HudElement::Section(const char* key) const {
    if (!extra.is_object()) return {};
    auto it = extra.find(key);
    return it != extra.end() ? ElementFrom(*it) : HudElement{};
}

const HudElement& HudLayout::Element(const std::string& name) const {
    // Static, because the function returns a reference and the element must outlive the call.
    static const HudElement empty;
    auto it = elements.find(name);
    if (it != elements.end()) return it->second;
    engine::Log::Warning("The game layout has no element '" + name + "'; it is placed at the centre");
    return empty;
}

HudLayout HudLayout::Load(const std::filesystem::path& file) {
    HudLayout layout;
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("The game layout could not be read from " + file.string() + "; defaults are used");
        return layout;
    }
    try {
        const json doc = json::parse(in);
        if (auto it = doc.find("world"); it != doc.end() && it->is_object()) layout.world = ElementFrom(*it);
        // A value that is not an object still gets an entry with default fields, so Element finds
        // it and logs nothing.
        if (auto it = doc.find("elements"); it != doc.end() && it->is_object())
            for (const auto& [name, value] : it->items()) layout.elements.emplace(name, ElementFrom(value));
    } catch (const json::exception& e) {
        engine::Log::Error("The game layout in " + file.string() + " is not valid (" + e.what() + "); defaults are used");
        return HudLayout{};
    }
    return layout;
}

const HudLayout& HudLayout::Shipped() {
    static const HudLayout layout = Load(AssetPaths::Root() / "game" / "hud.json");
    return layout;
}

}  // namespace scenes
