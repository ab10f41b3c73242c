#include "engine/app/FrameLoop.h"

#include "engine/app/Application.h"
#include "engine/platform/Platform.h"
#include "engine/runtime/Runtime.h"

namespace engine {

int64_t RunFrameLoop(Platform& platform, Runtime& runtime, int64_t maxFrames) {
    int64_t frames = 0;
    while (!Application::quitRequested() && (maxFrames <= 0 || frames < maxFrames)) {
        double dt = platform.BeginFrame();
        if (Application::quitRequested()) break;
        runtime.Step(dt);
        platform.EndFrame();
        ++frames;
    }
    return frames;
}

}  // namespace engine
