#include "engine/input/InputAction.h"

#include <algorithm>

#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputSystem.h"
#include "engine/input/RebindingOperation.h"
#include "engine/runtime/FrameGuard.h"
#include "engine/runtime/Runtime.h"

namespace engine {

InputAction::InputAction(std::string name, InputInteraction interaction)
    : name_(std::move(name)), interaction_(interaction) {
    bindings_.reserve(2);
}

InputAction::~InputAction() {
    SetRegistered(false);
}

std::string InputAction::fullName() const {
    return map_ ? map_->name() + "/" + name_ : name_;
}

int InputAction::AddBinding(std::string path) {
    bindings_.push_back(InputBinding{std::move(path), {}, {}, false, false});
    return static_cast<int>(bindings_.size()) - 1;
}

void InputAction::ApplyBindingOverride(int bindingIndex, std::string path) {
    binding(bindingIndex).overridePath = std::move(path);
    pressedCount_ = 0;  // the control that was down may no longer be bound
}

void InputAction::RemoveBindingOverride(int bindingIndex) {
    binding(bindingIndex).overridePath.clear();
}

void InputAction::RemoveAllBindingOverrides() {
    for (auto& b : bindings_) b.overridePath.clear();
}

std::string InputAction::GetBindingDisplayString(int bindingIndex) const {
    if (bindingIndex < 0 || bindingIndex >= static_cast<int>(bindings_.size())) return {};
    return InputControlPath::ToHumanReadableString(
        bindings_[static_cast<size_t>(bindingIndex)].effectivePath());
}

int InputAction::GetBindingIndexForControl(std::string_view path) const {
    for (size_t i = 0; i < bindings_.size(); ++i)
        if (!bindings_[i].isComposite && InputControlPath::Matches(bindings_[i].effectivePath(), path))
            return static_cast<int>(i);
    return -1;
}

InputAction::CallbackId InputAction::AddListener(InputActionPhase phase, Callback cb, Object* owner) {
    auto listener = std::make_unique<Listener>();
    listener->id = nextId_++;
    listener->phase = phase;
    listener->cb = std::move(cb);
    listener->owner = Ref<Object>(owner);
    listener->hasOwner = owner != nullptr;
    listeners_.push_back(std::move(listener));
    return listeners_.back()->id;
}

InputAction::CallbackId InputAction::AddStarted(Callback cb, Object* owner) {
    return AddListener(InputActionPhase::STARTED, std::move(cb), owner);
}
InputAction::CallbackId InputAction::AddPerformed(Callback cb, Object* owner) {
    return AddListener(InputActionPhase::PERFORMED, std::move(cb), owner);
}
InputAction::CallbackId InputAction::AddCanceled(Callback cb, Object* owner) {
    return AddListener(InputActionPhase::CANCELED, std::move(cb), owner);
}

void InputAction::RemoveCallback(CallbackId id) {
    for (auto& l : listeners_)
        if (l && l->id == id) l->dead = true;
    if (firing_ == 0) Compact();
}

void InputAction::Compact() {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const std::unique_ptr<Listener>& l) {
                                        return l->dead || (l->hasOwner && !l->owner);
                                    }),
                     listeners_.end());
}

void InputAction::SetRegistered(bool registered) {
    if (registered == registered_) return;
    if (!Runtime::HasCurrent()) {
        registered_ = false;
        return;
    }
    if (registered) {
        InputSystem::Get().Register(this);
        registered_ = true;
    } else {
        if (auto* system = Runtime::Current().FindService<InputSystem>()) system->Unregister(this);
        registered_ = false;
    }
}

void InputAction::Enable() {
    enabled_ = true;
    phase_ = InputActionPhase::WAITING;
    SetRegistered(true);
}

void InputAction::Disable() {
    if (!enabled_) return;
    const bool wasPressed = pressedCount_ > 0;
    pressedCount_ = 0;
    if (wasPressed) Fire(InputActionPhase::CANCELED, false, lastPressTime_, {});
    enabled_ = false;
    SetRegistered(false);
}

std::unique_ptr<RebindingOperation> InputAction::PerformInteractiveRebinding(int bindingIndex) {
    return std::make_unique<RebindingOperation>(*this, bindingIndex);
}

void InputAction::Fire(InputActionPhase phase, bool pressed, double time, std::string_view path) {
    phase_ = phase;
    CallbackContext ctx{this, phase, pressed, time, path};
    ++firing_;
    // Listeners added by a callback wait for the next event; each listener is stable in memory.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
        Listener* l = listeners_[i].get();
        if (l->dead || l->phase != phase) continue;
        if (l->hasOwner && !l->owner) continue;
        GuardedCall([&] { return "A callback of the input action " + name_; }, [&] { l->cb(ctx); });
    }
    --firing_;
    if (firing_ == 0) Compact();
}

bool InputAction::OnControl(std::string_view path, bool pressed, double time) {
    if (!enabled_) return false;
    const int index = GetBindingIndexForControl(path);
    if (index < 0) return false;
    const std::string& effective = bindings_[static_cast<size_t>(index)].effectivePath();
    if (pressed) {
        if (++pressedCount_ != 1) return true;  // another bound control is already down
        lastPressTime_ = time;
        Fire(InputActionPhase::STARTED, true, time, effective);
        if (enabled_) Fire(InputActionPhase::PERFORMED, true, time, effective);
    } else {
        if (pressedCount_ == 0 || --pressedCount_ != 0) return true;
        lastReleaseTime_ = time;
        if (interaction_ == InputInteraction::PRESS_AND_RELEASE)
            Fire(InputActionPhase::PERFORMED, false, time, effective);
        if (enabled_) Fire(InputActionPhase::CANCELED, false, time, effective);
    }
    if (enabled_ && phase_ == InputActionPhase::CANCELED) phase_ = InputActionPhase::WAITING;
    return true;
}

}  // namespace engine
