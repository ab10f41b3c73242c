// Easing curves for tweens: map the linear progress of a tween (0 at its start, 1 at its end) to
// the fraction of the way from the start value to the end value. Out-quad is the game's default.
#pragma once

namespace engine::tween {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    OutCubic,
    OutBack,  // overshoots the end value by about 10 % before settling on it
};

// The eased fraction for progress `t` in [0, 1]; every curve gives exactly 0 at 0 and 1 at 1.
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
