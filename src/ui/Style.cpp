/*
 * Turns the style document into colours, faces, sizes and tints, with a fallback for whatever is
 * absent or of the wrong type, so callers need no error handling. Only the palette is converted
 * when the document is read; the other getters look into the kept JSON on each call. World accents
 * and button tints go through ParseColour, which takes numbers directly and passes names on to
 * Colour and the palette.
 */
#include "ui/Style.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <set>

#include "core/AssetPaths.h"
#include "engine/app/Log.h"

namespace {

using nlohmann::json;

// Needs at least three elements, all of them numbers. [0.2, 0.4, 0.6] gets alpha 1; a fourth
// number is the alpha, and later ones are checked but not used.
std::optional<engine::Color> NumbersToColour(const json& j) {
    if (!j.is_array() || j.size() < 3) return std::nullopt;
    for (const json& v : j)
        if (!v.is_number()) return std::nullopt;
    return engine::Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
                         j.size() > 3 ? j[3].get<float>() : 1.0f};
}

// Falls back to one shared empty object, so lookups can be nested without checks between them.
// Otherwise the reference points into `doc`, which must outlive its use.
const json& Section(const json& doc, std::string_view name) {
    static const json empty = json::object();
    auto it = doc.find(name);
    return it != doc.end() && it->is_object() ? *it : empty;
}

}  // namespace

const Style& Style::Get() {
    static const Style style = Load(AssetPaths::Root() / "ui" / "style.json");
    return style;
}

Style Style::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        engine::Log::Error("The style could not be read from " + file.string() + "; plain colours are used");
        return Style{};
    }
    try {
        return FromJson(json::parse(in));
    } catch (const json::exception& e) {
        engine::Log::Error("The style in " + file.string() + " is not valid (" + e.what() +
                           "); plain colours are used");
        return Style{};
    }
}

Style Style::FromJson(const json& doc) {
    Style style;
    if (!doc.is_object()) return style;
    style.doc_ = doc;
    // Palette entries must be number arrays. An entry that is a string, even another colour's
    // name, is left out and later counts as missing.
    for (const auto& [name, value] : Section(doc, "palette").items())
        if (auto c = NumbersToColour(value)) style.palette_.emplace(name, *c);
    return style;
}

bool Style::HasColour(std::string_view name) const {
    return palette_.find(name) != palette_.end();
}

engine::Color Style::Colour(std::string_view name) const {
    if (auto it = palette_.find(name); it != palette_.end()) return it->second;
    // A colour that is found returns before this point, so only misses take the lock. It guards
    // the set of warned names, which is shared by all Style objects.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> warned;
    std::lock_guard lock(mutex);
    if (warned.emplace(name).second)
        engine::Log::Warning("The style has no colour '" + std::string(name) + "'; it is drawn magenta");
    return {1, 0, 1, 1};
}

std::optional<engine::Color> Style::ParseColour(const json& value) const {
    if (value.is_array()) return NumbersToColour(value);
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    const size_t at = text.find('@');
    engine::Color colour = Colour(std::string_view(text).substr(0, at));
    if (at != std::string::npos) {
        try {
            // Replaces the palette colour's own alpha. std::stof throws when no number follows the
            // '@' or it does not fit a float.
            colour.a = std::stof(text.substr(at + 1));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return colour;
}

engine::Color Style::WorldAccent(std::string_view worldId) const {
    const json& world = Section(Section(doc_, "worlds"), worldId);
    if (auto it = world.find("accent"); it != world.end())
        if (auto c = ParseColour(*it)) return *c;
    // HasColour is asked first because Colour would log a warning and return magenta for a palette
    // without ember.
    return HasColour("ember") ? Colour("ember") : engine::Color{1.0f, 0.42f, 0.1f, 1};
}

std::string Style::WorldTexture(std::string_view worldId) const {
    const json& world = Section(Section(doc_, "worlds"), worldId);
    auto it = world.find("texture");
    return it != world.end() && it->is_string() ? it->get<std::string>() : "brushed";
}

// Tries the role, then "body", then a fixed name; an entry that is not a string counts as absent.
std::string Style::Face(std::string_view role) const {
    const json& faces = Section(Section(doc_, "type"), "faces");
    if (auto it = faces.find(role); it != faces.end() && it->is_string()) return it->get<std::string>();
    if (auto it = faces.find("body"); it != faces.end() && it->is_string()) return it->get<std::string>();
    return "DejaVuSans";
}

float Style::TypeSize(std::string_view name, float fallback) const {
    const json& scale = Section(Section(doc_, "type"), "scale");
    auto it = scale.find(name);
    return it != scale.end() && it->is_number() ? it->get<float>() : fallback;
}

float Style::Number(std::string_view section, std::string_view key, float fallback) const {
    const json& s = Section(doc_, section);
    auto it = s.find(key);
    return it != s.end() && it->is_number() ? it->get<float>() : fallback;
}

engine::Color Style::ButtonTint(std::string_view state) const {
    const json& tints = Section(doc_, "buttons");
    if (auto it = tints.find(state); it != tints.end())
        if (auto c = ParseColour(*it)) return *c;
    return engine::Color::White();
}

// Numbers written with a fraction, such as 2.5, are skipped and repeats are kept: [50, 10, 25]
// comes back as 10, 25, 50.
std::vector<int> Style::StreakMilestones() const {
    std::vector<int> marks;
    const json& feedback = Section(doc_, "feedback");
    if (auto it = feedback.find("streakMilestones"); it != feedback.end() && it->is_array())
        for (const json& v : *it)
            if (v.is_number_integer()) marks.push_back(v.get<int>());
    std::sort(marks.begin(), marks.end());
    return marks;
}
