// A raw input event as a platform backend delivers it, stamped with the platform clock.
#pragma once

#include "engine/input/Key.h"
#include "engine/input/TouchPhase.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class InputEventType { KEY, TOUCH, MOUSE_BUTTON, MOUSE_MOVE, ACCELERATION };

struct InputEvent {
    InputEventType type = InputEventType::KEY;
    // Platform seconds (Platform::Now base) at which it happened.
    double time = 0;
    Key key = Key::NONE;                   // KEY
    bool pressed = false;                  // KEY, MOUSE_BUTTON (left button only)
    int fingerId = 0;                      // TOUCH
    TouchPhase phase = TouchPhase::BEGAN;  // TOUCH
    Vector2 position;                      // TOUCH, MOUSE_*: screen pixels, origin bottom-left
    Vector3 acceleration;                  // ACCELERATION: in g, device axes
};

}  // namespace engine
