#include "engine/input/InputActionAsset.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "engine/app/Log.h"

namespace engine {

InputActionMap& InputActionAsset::AddActionMap(std::string name) {
    auto map = std::make_unique<InputActionMap>(std::move(name));
    map->asset_ = this;
    maps_.push_back(std::move(map));
    return *maps_.back();
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view name) const {
    for (const auto& m : maps_)
        if (m->name() == name) return m.get();
    return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view name) const {
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        InputActionMap* map = FindActionMap(name.substr(0, slash));
        return map ? map->FindAction(name.substr(slash + 1)) : nullptr;
    }
    for (const auto& m : maps_)
        if (InputAction* a = m->FindAction(name)) return a;
    return nullptr;
}

void InputActionAsset::Enable() {
    for (auto& m : maps_) m->Enable();
}

void InputActionAsset::Disable() {
    for (auto& m : maps_) m->Disable();
}

void InputActionAsset::RemoveAllBindingOverrides() {
    for (auto& m : maps_)
        for (auto& a : m->actions()) a->RemoveAllBindingOverrides();
}

std::string InputActionAsset::SaveBindingOverridesAsJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& m : maps_) {
        for (const auto& a : m->actions()) {
            const auto& bindings = a->bindings();
            for (size_t i = 0; i < bindings.size(); ++i) {
                if (!bindings[i].hasOverride()) continue;
                list.push_back({{"action", a->fullName()}, {"index", i}, {"path", bindings[i].overridePath}});
            }
        }
    }
    return nlohmann::json{{"bindings", list}}.dump();
}

bool InputActionAsset::LoadBindingOverridesFromJson(std::string_view json, bool removeExisting) {
    struct Entry {
        InputAction* action;
        int index;
        std::string path;
    };
    std::vector<Entry> entries;
    if (!json.empty()) {
        nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
        if (doc.is_discarded() || !doc.is_object() || !doc.contains("bindings") ||
            !doc["bindings"].is_array()) {
            Log::Warning("The key binding overrides couldn't be read; the bindings are left as they are");
            return false;
        }
        for (const auto& item : doc["bindings"]) {
            if (!item.is_object() || !item.contains("action") || !item["action"].is_string() ||
                !item.contains("index") || !item["index"].is_number_integer() || !item.contains("path") ||
                !item["path"].is_string()) {
                Log::Warning("The key binding overrides couldn't be read; the bindings are left as they are");
                return false;
            }
            InputAction* action = FindAction(item["action"].get<std::string>());
            const int index = item["index"].get<int>();
            if (!action || index < 0 || index >= static_cast<int>(action->bindings().size())) {
                Log::Warning("A key binding override names no known binding (" +
                             item["action"].get<std::string>() + "); it is skipped");
                continue;
            }
            entries.push_back({action, index, item["path"].get<std::string>()});
        }
    }
    if (removeExisting) RemoveAllBindingOverrides();
    for (auto& e : entries) e.action->ApplyBindingOverride(e.index, std::move(e.path));
    return true;
}

}  // namespace engine
