#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/FrameGuard.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace engine {

EventSystem::EventSystem() {
    // Created after the input service so that, every frame, the pointer is read after input is applied.
    if (Runtime::HasCurrent()) InputSystem::Get();
    canvases_.reserve(16);
    elements_.reserve(256);
    selectables_.reserve(64);
}

EventSystem& EventSystem::Get() {
    return Runtime::Current().Service<EventSystem>();
}

void EventSystem::Register(Selectable* s) {
    if (std::find(selectables_.begin(), selectables_.end(), s) == selectables_.end())
        selectables_.push_back(s);
}

void EventSystem::Unregister(Selectable* s) {
    std::erase(selectables_, s);
}

void EventSystem::Layout() {
    elements_.clear();
    UiLayout::CollectAll(Camera::screenSize(), canvases_, elements_);
    laidOut_ = true;
}

const UiElement* EventSystem::HitElement(Vector2 screen) const {
    const float x = screen.x, y = Camera::screenSize().y - screen.y;
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        if (!it->blocksRaycasts || !it->graphic->raycastTarget) continue;
        if (it->rect.Contains(x, y)) return &*it;
    }
    return nullptr;
}

Graphic* EventSystem::Raycast(Vector2 screen) {
    if (!laidOut_) Layout();
    const UiElement* e = HitElement(screen);
    return e ? e->graphic : nullptr;
}

Selectable* EventSystem::SelectableAt(Vector2 screen) {
    if (!laidOut_) Layout();
    const UiElement* e = HitElement(screen);
    if (!e || !e->interactable) return nullptr;
    for (const GameObject* o = &e->graphic->gameObject(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->isActiveAndEnabled())
                return s->interactable ? s : nullptr;
        }
    }
    return nullptr;
}

void EventSystem::BeforeUpdate() {
    laidOut_ = false;
    if (selectables_.empty()) return;
    InputSystem& input = InputSystem::Get();
    Layout();

    // Hover follows the mouse.
    Selectable* over = SelectableAt(input.mousePosition());
    if (over != hovered_.Get()) {
        if (Selectable* old = hovered_.Get()) old->OnPointerExit();
        hovered_ = over;
        if (over) over->OnPointerEnter();
    }

    for (const Touch& t : input.touches()) {
        Pointer* slot = nullptr;
        for (Pointer& p : pointers_)
            if (p.fingerId == t.fingerId) slot = &p;
        switch (t.phase) {
            case TouchPhase::BEGAN: {
                if (!slot)
                    for (Pointer& p : pointers_)
                        if (p.fingerId < 0 && !slot) slot = &p;
                if (!slot) break;
                slot->fingerId = t.fingerId;
                slot->pressed = SelectableAt(t.position);
                if (Selectable* s = slot->pressed.Get()) s->OnPointerDown(t.position);
                break;
            }
            case TouchPhase::MOVED:
            case TouchPhase::STATIONARY:
                if (slot)
                    if (Selectable* s = slot->pressed.Get()) s->OnDrag(t.position);
                break;
            case TouchPhase::ENDED:
            case TouchPhase::CANCELED:
                if (!slot) break;
                if (Selectable* s = slot->pressed.Get()) {
                    s->OnPointerUp(t.position);
                    if (t.phase == TouchPhase::ENDED && SelectableAt(t.position) == s)
                        GuardedCall([&] { return "A click on " + s->gameObject().name(); },
                                    [&] { s->OnPointerClick(); });
                }
                slot->fingerId = -1;
                slot->pressed.Reset();
                break;
        }
    }
}

}  // namespace engine
