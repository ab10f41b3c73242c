// A named action bound to one or more controls. While enabled (its map enabled), presses and releases of
// a bound control move it through phases and call its listeners on the main thread, in event order.
// Interactions: BUTTON (started + performed on press, canceled on release) and PRESS_AND_RELEASE
// (started + performed on press, performed + canceled on release: performed once at each edge).
// Every callback carries the event's own platform time; AudioSettings::DspTimeAt turns it into audio time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputBinding.h"
#include "engine/input/RebindingOperation.h"
#include "engine/runtime/Object.h"

namespace engine {

class InputActionMap;

enum class InputActionPhase { DISABLED, WAITING, STARTED, PERFORMED, CANCELED };
enum class InputInteraction { BUTTON, PRESS_AND_RELEASE };

class InputAction {
public:
    struct CallbackContext {
        InputAction* action = nullptr;
        InputActionPhase phase = InputActionPhase::WAITING;
        // The control is down after this event (true at a press, false at a release).
        bool pressed = false;
        // Platform seconds (Platform::Now base) at which the event happened.
        double time = 0;
        // Effective path of the binding that fired.
        std::string_view controlPath;

        bool started() const { return phase == InputActionPhase::STARTED; }
        bool performed() const { return phase == InputActionPhase::PERFORMED; }
        bool canceled() const { return phase == InputActionPhase::CANCELED; }
        bool ReadValueAsButton() const { return pressed; }
    };
    using Callback = std::function<void(const CallbackContext&)>;
    using CallbackId = uint32_t;

    explicit InputAction(std::string name, InputInteraction interaction = InputInteraction::BUTTON);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    // "Map/Action", or the bare name outside a map.
    std::string fullName() const;
    InputActionMap* actionMap() const { return map_; }
    InputInteraction interaction() const { return interaction_; }
    void SetInteraction(InputInteraction interaction) { interaction_ = interaction; }

    // Bindings; returns the new binding's index.
    int AddBinding(std::string path);
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    InputBinding& binding(int index) { return bindings_.at(static_cast<size_t>(index)); }
    void ApplyBindingOverride(int bindingIndex, std::string path);
    void RemoveBindingOverride(int bindingIndex);
    void RemoveAllBindingOverrides();
    // Display string of a binding's effective path without the device: "D", "Space".
    std::string GetBindingDisplayString(int bindingIndex = 0) const;
    // First binding whose effective path names this control, or -1.
    int GetBindingIndexForControl(std::string_view path) const;

    // Listening. `owner`, if given, ends the subscription when it is destroyed.
    CallbackId AddStarted(Callback cb, Object* owner = nullptr);
    CallbackId AddPerformed(Callback cb, Object* owner = nullptr);
    CallbackId AddCanceled(Callback cb, Object* owner = nullptr);
    void RemoveCallback(CallbackId id);

    // An action enabled on its own (outside a map) or through its map.
    void Enable();
    void Disable();
    bool enabled() const { return enabled_; }
    InputActionPhase phase() const { return enabled_ ? phase_ : InputActionPhase::DISABLED; }
    bool IsPressed() const { return pressedCount_ > 0; }
    // Platform seconds of the last press / release edge.
    double lastPressTime() const { return lastPressTime_; }
    double lastReleaseTime() const { return lastReleaseTime_; }

    // Interactive rebinding of `bindingIndex` (see RebindingOperation); not started yet.
    std::unique_ptr<RebindingOperation> PerformInteractiveRebinding(int bindingIndex = 0);

    // Called by InputSystem for a control edge; returns true when a binding matched.
    bool OnControl(std::string_view path, bool pressed, double time);

private:
    friend class InputActionMap;
    friend class InputSystem;
    struct Listener {
        CallbackId id = 0;
        InputActionPhase phase = InputActionPhase::PERFORMED;
        Callback cb;
        Ref<Object> owner;
        bool hasOwner = false;
        bool dead = false;
    };
    CallbackId AddListener(InputActionPhase phase, Callback cb, Object* owner);
    void Fire(InputActionPhase phase, bool pressed, double time, std::string_view path);
    void SetRegistered(bool registered);
    void Compact();

    std::string name_;
    InputInteraction interaction_;
    InputActionMap* map_ = nullptr;
    std::vector<InputBinding> bindings_;
    std::vector<std::unique_ptr<Listener>> listeners_;  // stable addresses: callbacks may add listeners
    int firing_ = 0;
    CallbackId nextId_ = 1;
    bool enabled_ = false;
    bool registered_ = false;
    InputActionPhase phase_ = InputActionPhase::WAITING;
    int pressedCount_ = 0;
    double lastPressTime_ = 0;
    double lastReleaseTime_ = 0;
};

}  // namespace engine
