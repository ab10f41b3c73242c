// A named group of actions enabled and disabled together (the map "Player" holds one action per lane).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"

namespace engine {

class InputActionAsset;

class InputActionMap {
public:
    explicit InputActionMap(std::string name) : name_(std::move(name)) {}
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    InputActionAsset* asset() const { return asset_; }

    // Adds an action (optionally with one binding); the map owns it.
    InputAction& AddAction(std::string name, InputInteraction interaction = InputInteraction::BUTTON,
                           std::string bindingPath = {});
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }

    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }

private:
    friend class InputActionAsset;
    std::string name_;
    InputActionAsset* asset_ = nullptr;
    std::vector<std::unique_ptr<InputAction>> actions_;
    bool enabled_ = false;
};

}  // namespace engine
