#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Slider::SetValue(float v, bool notify) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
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

bool Slider::OnMove(MoveDirection d) {
    if (d != MoveDirection::Left && d != MoveDirection::Right) return false;
    if (!IsInteractable()) return true;
    float step = keyStep > 0 ? keyStep : (wholeNumbers ? 1 : std::abs(maxValue - minValue) * 0.1f);
    if (maxValue < minValue) step = -step;
    SetValue(value_ + (d == MoveDirection::Right ? step : -step));
    return true;
}

void Slider::ShowFill() {
    const float t = normalizedValue();
    if (Image* fill = fillImage.Get()) fill->fillAmount = t;
    GameObject* obj = handle.Get();
    if (auto* h = obj ? dynamic_cast<RectTransform*>(&obj->transform()) : nullptr) {
        h->anchorMin = {t, h->anchorMin.y};
        h->anchorMax = {t, h->anchorMax.y};
        h->anchoredPosition.x = 0;
    }
}

}  // namespace engine
