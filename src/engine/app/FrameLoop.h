// Drives the runtime with a platform: begin frame (input, duration), step the runtime, end frame
// (draw, present, pace). Returns when the application quits or after `maxFrames` frames (0 = no limit).
#pragma once

#include <cstdint>

namespace engine {

class Platform;
class Runtime;

int64_t RunFrameLoop(Platform& platform, Runtime& runtime, int64_t maxFrames);

}  // namespace engine
