// The game's whole set of action maps, with the binding overrides of all of them saved and loaded as one
// JSON text: {"bindings":[{"action":"Player/Lane0","index":0,"path":"<Keyboard>/x"}, ...]}.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputActionMap.h"

namespace engine {

class InputActionAsset {
public:
    InputActionAsset() = default;
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    InputActionMap& AddActionMap(std::string name);
    InputActionMap* FindActionMap(std::string_view name) const;
    // "Map/Action", or a bare action name searched in every map.
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputActionMap>>& actionMaps() const { return maps_; }

    void Enable();
    void Disable();

    // Every override of every action; "" -> no overrides is written as {"bindings":[]}.
    std::string SaveBindingOverridesAsJson() const;
    // Replaces the overrides (when removeExisting) with those of `json`. Entries naming unknown actions or
    // bindings are skipped. Returns false, logs and changes nothing when the text is not readable.
    bool LoadBindingOverridesFromJson(std::string_view json, bool removeExisting = true);
    void RemoveAllBindingOverrides();

private:
    std::vector<std::unique_ptr<InputActionMap>> maps_;
};

}  // namespace engine
