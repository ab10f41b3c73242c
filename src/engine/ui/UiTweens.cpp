#include "engine/ui/UiTweens.h"

#include "engine/runtime/Object.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace engine::tween {

Tween Fade(CanvasGroup* group, float to, float seconds) {
    Ref<CanvasGroup> g(group);
    return To(
        group, [g] { return g ? g->alpha : 0.0f; },
        [g](float a) {
            if (g) g->alpha = a;
        },
        to, seconds);
}

Tween Fill(Image* image, float to, float seconds) {
    Ref<Image> i(image);
    return To(
        image, [i] { return i ? i->fillAmount : 0.0f; },
        [i](float f) {
            if (i) i->fillAmount = f;
        },
        to, seconds);
}

Tween Tint(Graphic* graphic, Color to, float seconds) {
    Ref<Graphic> g(graphic);
    return To(
        graphic, [g] { return g ? g->color : Color(); },
        [g](Color c) {
            if (g) g->color = c;
        },
        to, seconds);
}

}  // namespace engine::tween
