#include "engine/ui/Scrollbar.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Scrollbar::SetValue(float v, bool notify) {
    v = Clamp01(v);
    const bool changed = v != value_;
    value_ = v;
    UpdateHandle();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Scrollbar::SetSize(float s) {
    size_ = std::clamp(s, 0.05f, 1.0f);
    UpdateHandle();
}

void Scrollbar::Start() {
    UpdateHandle();
}

void Scrollbar::UpdateHandle() {
    GameObject* obj = handle.Get();
    auto* h = obj ? dynamic_cast<RectTransform*>(&obj->transform()) : nullptr;
    if (!h) return;
    const float start = value_ * (1 - size_);
    const int axis = vertical ? 1 : 0;
    Vector2 mn = h->anchorMin, mx = h->anchorMax;
    (axis ? mn.y : mn.x) = start;
    (axis ? mx.y : mx.x) = start + size_;
    (axis ? mn.x : mn.y) = 0;
    (axis ? mx.x : mx.y) = 1;
    h->anchorMin = mn;
    h->anchorMax = mx;
    h->sizeDelta = {0, 0};
    h->anchoredPosition = {0, 0};
}

float Scrollbar::ValueAt(Vector2 screen) const {
    DrawRect r;
    if (!UiLayout::ScreenRectOf(gameObject(), Camera::screenSize(), r)) return value_;
    // Fraction along the bar from its bottom (input's y grows upwards) or its left.
    const float screenH = Camera::screenSize().y;
    const float t = vertical ? (r.h > 0 ? (screen.y - (screenH - r.y - r.h)) / r.h : 0)
                             : (r.w > 0 ? (screen.x - r.x) / r.w : 0);
    const float travel = 1 - size_;
    if (travel <= 0) return value_;
    return Clamp01((t - grabOffset_ - size_ / 2) / travel);
}

void Scrollbar::OnPointerDown(Vector2 screen) {
    Selectable::OnPointerDown(screen);
    if (!interactable) return;
    // Pressed on the handle: keep the grab point under the pointer; beside it: jump there.
    DrawRect r;
    grabOffset_ = 0;
    if (UiLayout::ScreenRectOf(gameObject(), Camera::screenSize(), r)) {
        const float screenH = Camera::screenSize().y;
        const float t = vertical ? (r.h > 0 ? (screen.y - (screenH - r.y - r.h)) / r.h : 0)
                                 : (r.w > 0 ? (screen.x - r.x) / r.w : 0);
        const float start = value_ * (1 - size_);
        if (t >= start && t <= start + size_) grabOffset_ = t - (start + size_ / 2);
    }
    SetValue(ValueAt(screen));
}

void Scrollbar::OnDrag(Vector2 screen) {
    if (interactable) SetValue(ValueAt(screen));
}

bool Scrollbar::OnMove(MoveDirection d) {
    if (vertical && (d == MoveDirection::Up || d == MoveDirection::Down)) {
        SetValue(value_ + (d == MoveDirection::Up ? keyStep : -keyStep));
        return true;
    }
    if (!vertical && (d == MoveDirection::Left || d == MoveDirection::Right)) {
        SetValue(value_ + (d == MoveDirection::Right ? keyStep : -keyStep));
        return true;
    }
    return false;
}

}  // namespace engine
