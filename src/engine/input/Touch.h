// One finger on the screen as the current frame sees it. The mouse's left button acts as finger 0.
#pragma once

#include "engine/input/TouchPhase.h"
#include "engine/runtime/Math.h"

namespace engine {

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::BEGAN;
    // Screen pixels, origin bottom-left.
    Vector2 position;
    Vector2 deltaPosition;
    // Platform seconds (Platform::Now base) of the event that gave this touch its phase.
    double time = 0;
};

}  // namespace engine
