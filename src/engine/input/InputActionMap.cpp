#include "engine/input/InputActionMap.h"

namespace engine {

InputAction& InputActionMap::AddAction(std::string name, InputInteraction interaction,
                                       std::string bindingPath) {
    auto action = std::make_unique<InputAction>(std::move(name), interaction);
    action->map_ = this;
    if (!bindingPath.empty()) action->AddBinding(std::move(bindingPath));
    if (enabled_) action->Enable();
    actions_.push_back(std::move(action));
    return *actions_.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (const auto& a : actions_)
        if (a->name() == name) return a.get();
    return nullptr;
}

void InputActionMap::Enable() {
    enabled_ = true;
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    enabled_ = false;
    for (auto& a : actions_) a->Disable();
}

}  // namespace engine
