#include "engine/ui/Slider.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Slider::SetValue(float v, bool notify) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    const bool changed = v != value_;
    value_ = v;
    ShowFill();
    if (changed && notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0 : Clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::Start() {
    ShowFill();
}

void Slider::OnPointerDown(Vector2 screen) {
    Selectable::OnPointerDown(screen);
    SetFromPointer(screen);
}

void Slider::OnDrag(Vector2 screen) {
    SetFromPointer(screen);
}

void Slider::SetFromPointer(Vector2 screen) {
    if (!interactable) return;
    DrawRect r;
    if (!UiLayout::ScreenRectOf(gameObject(), Camera::screenSize(), r) || r.w <= 0) return;
    const float t = Clamp01((screen.x - r.x) / r.w);
    SetValue(minValue + (maxValue - minValue) * t);
}

void Slider::ShowFill() {
    if (Image* fill = fillImage.Get()) fill->fillAmount = normalizedValue();
}

}  // namespace engine
