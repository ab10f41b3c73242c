#include "engine/runtime/FrameGuard.h"

namespace engine {

void LogFrameCallFailure(std::string_view origin, const std::exception* error) {
    std::string line(origin);
    line += error ? std::string(" failed: ") + error->what() : std::string(" failed with an unknown error");
    Log::Error(line);
}

}  // namespace engine
