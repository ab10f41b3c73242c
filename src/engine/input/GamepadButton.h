// The buttons of a game controller that the interface and game code read, named by position on a
// standard pad (south = A on an Xbox pad, east = B).
#pragma once

#include <cstdint>

namespace engine {

enum class GamepadButton : uint8_t {
    SOUTH,
    EAST,
    WEST,
    NORTH,
    DPAD_UP,
    DPAD_DOWN,
    DPAD_LEFT,
    DPAD_RIGHT,
    START,
    BACK,
    LEFT_SHOULDER,
    RIGHT_SHOULDER,
    COUNT
};

}  // namespace engine
