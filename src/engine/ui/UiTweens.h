// Tweens of interface properties that panels, bars and popups animate: a canvas group's alpha, an
// image's fill amount, a graphic's colour. Each tween dies with the component it animates.
#pragma once

#include "engine/runtime/Math.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Image;
}  // namespace engine

namespace engine::tween {

// The group's alpha to `to` over `seconds` (default ease).
Tween Fade(CanvasGroup* group, float to, float seconds);
// The image's fill amount to `to` over `seconds`.
Tween Fill(Image* image, float to, float seconds);
// The graphic's colour (image or text tint, alpha included) to `to` over `seconds`.
Tween Tint(Graphic* graphic, Color to, float seconds);

}  // namespace engine::tween
