// The phase of a touch in the frame that reports it.
#pragma once

namespace engine {

enum class TouchPhase { BEGAN, MOVED, STATIONARY, ENDED, CANCELED };

}  // namespace engine
