// Per-frame input state for game code: keys held, pressed and released this frame, touches, the mouse
// and the accelerometer. Forwards to the current runtime's InputSystem.
#pragma once

#include <vector>

#include "engine/input/InputSystem.h"

namespace engine {

class Input {
public:
    static bool GetKey(Key key) { return InputSystem::Get().GetKey(key); }
    static bool GetKeyDown(Key key) { return InputSystem::Get().GetKeyDown(key); }
    static bool GetKeyUp(Key key) { return InputSystem::Get().GetKeyUp(key); }
    static bool anyKey() { return InputSystem::Get().anyKey(); }
    static bool anyKeyDown() { return InputSystem::Get().anyKeyDown(); }
    static int touchCount() { return static_cast<int>(InputSystem::Get().touches().size()); }
    static const Touch& GetTouch(int index) {
        return InputSystem::Get().touches().at(static_cast<size_t>(index));
    }
    static const std::vector<Touch>& touches() { return InputSystem::Get().touches(); }
    static Vector2 mousePosition() { return InputSystem::Get().mousePosition(); }
    static Vector3 acceleration() { return InputSystem::Get().acceleration(); }
};

}  // namespace engine
