/*
 * Turns linear progress into an eased fraction, first pinning progress at or beyond either end to
 * exactly 0 or 1.
 */
#include "engine/tween/Ease.h"

namespace engine::tween {

float Evaluate(Ease ease, float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The halves meet at t = 0.5, where both formulas give 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::OutBack: {
            // The classic overshoot constant: the curve peaks about 10 % past the end value.
            constexpr float overshoot = 1.70158f;
            const float u = t - 1;
            // At t = 0, u is -1 and the terms cancel: 1 - 2.70158 + 1.70158 = 0.
            return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
        }
    }
    return t;
}

}  // namespace engine::tween
