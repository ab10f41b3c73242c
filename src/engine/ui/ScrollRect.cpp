#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/UiLayout.h"

namespace engine {

namespace {

// How far the view must move along one axis (screen pixels, positive = on towards the end) to show the
// span [itemStart, itemEnd] inside [viewStart, viewEnd]: the start wins when both cannot fit.
float ShiftToShow(float itemStart, float itemEnd, float viewStart, float viewEnd) {
    if (itemStart < viewStart) return itemStart - viewStart;
    if (itemEnd > viewEnd) return std::min(itemEnd - viewEnd, itemStart - viewStart);
    return 0;
}

}  // namespace

RectTransform* ScrollRect::ContentRect() const {
    GameObject* c = content.Get();
    return c ? dynamic_cast<RectTransform*>(&c->transform()) : nullptr;
}

void ScrollRect::Awake() {
    if (RectTransform* c = ContentRect()) {
        // The content hangs from the top-left corner of the viewport.
        if (vertical) {
            c->anchorMin.y = c->anchorMax.y = 1;
            c->pivot.y = 1;
        }
        if (horizontal) {
            c->anchorMin.x = c->anchorMax.x = 0;
            c->pivot.x = 0;
        }
    }
}

void ScrollRect::OnEnable() {
    if (!counted_) EventSystem::Get().CountScrollView(1);
    counted_ = true;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
    if (counted_ && Runtime::HasCurrent())
        if (EventSystem* events = Runtime::Current().FindService<EventSystem>()) events->CountScrollView(-1);
    counted_ = false;
}

void ScrollRect::Start() {
    Awake();
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        Ref<ScrollRect> self(this);
        bar->onValueChanged.AddListener([self](float v) {
            if (ScrollRect* s = self.Get(); s && !s->updatingBars_) s->SetVerticalNormalizedPosition(v);
        });
    }
    if (Scrollbar* bar = horizontalScrollbar.Get()) {
        Ref<ScrollRect> self(this);
        bar->onValueChanged.AddListener([self](float v) {
            if (ScrollRect* s = self.Get(); s && !s->updatingBars_)
                s->SetNormalizedPosition({v, s->normalizedPosition().y});
        });
    }
    EnsureLayout();
    lastOffset_ = Offset();
    lastContentSize_ = ContentSize();
    UpdateScrollbars();
}

void ScrollRect::EnsureLayout() {
    if (GameObject* c = content.Get())
        if (auto* group = c->GetComponent<LayoutGroup>()) group->RebuildIfDirty();
}

float ScrollRect::PixelsPerUnit() const {
    return UiLayout::CanvasScaleOf(gameObject(), Camera::screenSize());
}

Vector2 ScrollRect::ViewSize() const {
    Vector2 s;
    const GameObject& view = viewport.Get() ? *viewport.Get() : gameObject();
    UiLayout::LocalSizeOf(view, Camera::screenSize(), s);
    return s;
}

Vector2 ScrollRect::ContentSize() const {
    Vector2 s;
    if (GameObject* c = content.Get()) UiLayout::LocalSizeOf(*c, Camera::screenSize(), s);
    return s;
}

Vector2 ScrollRect::ScrollRange() const {
    const Vector2 view = ViewSize(), c = ContentSize();
    return {horizontal ? std::max(0.0f, c.x - view.x) : 0, vertical ? std::max(0.0f, c.y - view.y) : 0};
}

Vector2 ScrollRect::Offset() const {
    const RectTransform* c = ContentRect();
    return c ? Vector2{-c->anchoredPosition.x, c->anchoredPosition.y} : Vector2{};
}

void ScrollRect::SetOffset(Vector2 offset) {
    RectTransform* c = ContentRect();
    if (!c) return;
    if (horizontal) c->anchoredPosition.x = -offset.x;
    if (vertical) c->anchoredPosition.y = offset.y;
}

Vector2 ScrollRect::ClampOffset(Vector2 o) const {
    const Vector2 range = ScrollRange();
    return {std::clamp(o.x, 0.0f, range.x), std::clamp(o.y, 0.0f, range.y)};
}

float ScrollRect::RubberBand(float overshoot, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::abs(overshoot) * 0.55f / viewSize + 1)) * viewSize * (overshoot < 0 ? -1.0f : 1.0f);
}

Vector2 ScrollRect::normalizedPosition() const {
    const Vector2 range = ScrollRange(), o = Offset();
    return {range.x > 0 ? Clamp01(o.x / range.x) : 0, range.y > 0 ? 1 - Clamp01(o.y / range.y) : 1};
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    EnsureLayout();
    const Vector2 range = ScrollRange();
    SetOffset({Clamp01(p.x) * range.x, (1 - Clamp01(p.y)) * range.y});
    velocity_ = {};
    UpdateScrollbars();
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollRect::ScrollIntoView(const GameObject& child) {
    ScrollIntoView(child, EventSystem::Get().selectionWidth + 1);
}

void ScrollRect::ScrollIntoView(const GameObject& child, float marginPixels) {
    EnsureLayout();
    const Vector2 screen = Camera::screenSize();
    DrawRect view, item;
    const GameObject& viewObj = viewport.Get() ? *viewport.Get() : gameObject();
    if (!UiLayout::ScreenRectOf(viewObj, screen, view) || !UiLayout::ScreenRectOf(child, screen, item))
        return;
    const float ppu = PixelsPerUnit();
    const float m = std::max(0.0f, marginPixels);
    Vector2 o = Offset();
    // Screen y grows downwards, as the offset does.
    if (vertical) o.y += ShiftToShow(item.y - m, item.y + item.h + m, view.y, view.y + view.h) / ppu;
    if (horizontal) o.x += ShiftToShow(item.x - m, item.x + item.w + m, view.x, view.x + view.w) / ppu;
    SetOffset(ClampOffset(o));
    velocity_ = {};
    UpdateScrollbars();
}

void ScrollRect::OnBeginDrag(Vector2 screen) {
    EnsureLayout();
    dragging_ = true;
    dragStartScreen_ = screen;
    dragStartOffset_ = Offset();
    velocity_ = {};
}

void ScrollRect::OnDragMove(Vector2 screen) {
    if (!dragging_) return;
    const float ppu = PixelsPerUnit();
    // Input's y grows upwards: dragging up scrolls down the list.
    Vector2 o{dragStartOffset_.x - (screen.x - dragStartScreen_.x) / ppu,
              dragStartOffset_.y + (screen.y - dragStartScreen_.y) / ppu};
    if (movementType != ScrollMovement::Unrestricted) {
        const Vector2 clamped = ClampOffset(o);
        if (movementType == ScrollMovement::Clamped) {
            o = clamped;
        } else {
            const Vector2 view = ViewSize();
            o = {clamped.x + RubberBand(o.x - clamped.x, view.x),
                 clamped.y + RubberBand(o.y - clamped.y, view.y)};
        }
    }
    SetOffset(o);
}

void ScrollRect::OnEndDrag(Vector2) {
    dragging_ = false;
}

bool ScrollRect::OnWheel(Vector2 notches) {
    EnsureLayout();
    const Vector2 before = Offset();
    Vector2 o = before;
    if (vertical) o.y -= notches.y * scrollSensitivity;
    // A list that only scrolls sideways takes the usual wheel too: down moves it right.
    if (horizontal) o.x += (vertical ? notches.x : notches.x - notches.y) * scrollSensitivity;
    o = ClampOffset(o);
    if (o == before) return false;  // at the end: an outer scroll view may take it
    SetOffset(o);
    velocity_ = {};
    UpdateScrollbars();
    return true;
}

void ScrollRect::LateUpdate() {
    EnsureLayout();
    const float dt = Time::deltaTime();
    Vector2 o = Offset();
    if (dragging_) {
        // The speed the content had when it is let go starts the coasting.
        if (dt > 0) {
            const Vector2 v = (o - lastOffset_) * (1 / dt);
            velocity_ = velocity_ * 0.2f + v * 0.8f;
        }
    } else if (movementType != ScrollMovement::Unrestricted) {
        const Vector2 clamped = ClampOffset(o);
        if (!(clamped == o)) {
            if (movementType == ScrollMovement::Elastic && dt > 0) {
                // Springs back: most of the way within `elasticity` seconds.
                const float k = 1 - std::exp(-dt * 3 / std::max(elasticity, 0.001f));
                o = o + (clamped - o) * k;
                if (std::abs(o.x - clamped.x) < 0.5f && std::abs(o.y - clamped.y) < 0.5f) o = clamped;
            } else {
                o = clamped;
            }
            velocity_ = {};
            SetOffset(o);
        }
    }
    if (!dragging_ && inertia && dt > 0 && (velocity_.x != 0 || velocity_.y != 0)) {
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        if (std::abs(velocity_.x) < 1 && std::abs(velocity_.y) < 1) velocity_ = {};
        o = o + velocity_ * dt;
        if (movementType == ScrollMovement::Clamped) o = ClampOffset(o);
        SetOffset(o);
    } else if (!inertia) {
        velocity_ = {};
    }
    o = Offset();
    const Vector2 content = ContentSize();
    if (!(o == lastOffset_)) {
        UpdateScrollbars();
        onValueChanged.Invoke(normalizedPosition());
    } else if (!(content == lastContentSize_)) {
        UpdateScrollbars();
    }
    lastOffset_ = o;
    lastContentSize_ = content;
}

void ScrollRect::UpdateScrollbars() {
    updatingBars_ = true;
    const Vector2 view = ViewSize(), c = ContentSize(), p = normalizedPosition();
    if (Scrollbar* bar = verticalScrollbar.Get()) {
        bar->SetSize(c.y > 0 ? std::min(1.0f, view.y / c.y) : 1);
        bar->SetValue(p.y, false);
    }
    if (Scrollbar* bar = horizontalScrollbar.Get()) {
        bar->SetSize(c.x > 0 ? std::min(1.0f, view.x / c.x) : 1);
        bar->SetValue(p.x, false);
    }
    updatingBars_ = false;
}

}  // namespace engine
