// The frame clock: game time since start, the last frame's duration and the frame number.
// Game time advances with every frame and never stops for a pause; only the play is timed by audio.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of game time since the runtime started, latched at the start of the frame.
    static float time();
    static double timeAsDouble();
    // Seconds the current frame stands for.
    static float deltaTime();
    static int64_t frameCount();
};

}  // namespace engine
