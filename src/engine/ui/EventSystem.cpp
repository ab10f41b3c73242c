#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/FrameGuard.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/DragScrollHandler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

Vector2 Center(const DrawRect& r) {
    return {r.x + r.w / 2, r.y + r.h / 2};
}

// Screen direction (y down) of a navigation move.
Vector2 DirectionVector(MoveDirection d) {
    switch (d) {
        case MoveDirection::Up:
            return {0, -1};
        case MoveDirection::Down:
            return {0, 1};
        case MoveDirection::Left:
            return {-1, 0};
        case MoveDirection::Right:
            return {1, 0};
    }
    return {0, 1};
}

}  // namespace

EventSystem::EventSystem() {
    // Created after the input service so that, every frame, the pointer is read after input is applied.
    if (Runtime::HasCurrent()) InputSystem::Get();
    canvases_.reserve(16);
    elements_.reserve(2048);
    selectables_.reserve(1024);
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
    if (selected_.Get() == s) {
        s->OnDeselect();
        selected_.Reset();
    }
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
        if (it->Hit(x, y)) return &*it;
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

Component* EventSystem::HandlerAbove(const UiElement* e) const {
    if (!e) return nullptr;
    for (const GameObject* o = &e->graphic->gameObject(); o; o = o->parent())
        for (const auto& c : o->components())
            if (dynamic_cast<DragScrollHandler*>(c.get()) && c->isActiveAndEnabled()) return c.get();
    return nullptr;
}

int EventSystem::ElementIndexOf(const Graphic* g) const {
    for (size_t i = 0; i < elements_.size(); ++i)
        if (elements_[i].graphic == g) return static_cast<int>(i);
    return -1;
}

int EventSystem::BlockerIndex() const {
    // The frontmost raycast target covering the whole screen: a popup's backdrop or an open list's
    // catcher. Controls drawn before it are out of reach.
    const Vector2 screen = Camera::screenSize();
    for (int i = static_cast<int>(elements_.size()) - 1; i >= 0; --i) {
        const UiElement& e = elements_[static_cast<size_t>(i)];
        if (!e.blocksRaycasts || !e.graphic->raycastTarget || e.clipped) continue;
        if (e.rect.x <= 0.5f && e.rect.y <= 0.5f && e.rect.x + e.rect.w >= screen.x - 0.5f &&
            e.rect.y + e.rect.h >= screen.y - 0.5f)
            return i;
    }
    return -1;
}

bool EventSystem::IsReachable(Selectable* s) {
    if (!s || !s->IsInteractable()) return false;
    if (!laidOut_) Layout();
    const int index = ElementIndexOf(s->ResolvedTarget());
    if (index < 0 || !elements_[static_cast<size_t>(index)].interactable) return false;
    return index > BlockerIndex();
}

Selectable* EventSystem::FindNeighbour(Selectable* from, MoveDirection direction) {
    if (!from) return nullptr;
    if (!laidOut_) Layout();
    const Navigation& nav = from->navigation;
    if (nav.mode == NavigationMode::None) return nullptr;
    if (nav.mode == NavigationMode::Explicit) {
        const Ref<Selectable>* r = direction == MoveDirection::Up     ? &nav.selectOnUp
                                   : direction == MoveDirection::Down ? &nav.selectOnDown
                                   : direction == MoveDirection::Left ? &nav.selectOnLeft
                                                                      : &nav.selectOnRight;
        Selectable* next = r->Get();
        return IsReachable(next) ? next : nullptr;
    }
    const int fromIndex = ElementIndexOf(from->ResolvedTarget());
    if (fromIndex < 0) return nullptr;
    const int blocker = BlockerIndex();
    const Vector2 origin = Center(elements_[static_cast<size_t>(fromIndex)].rect);
    const Vector2 dir = DirectionVector(direction);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* s : selectables_) {
        if (s == from || !s->IsInteractable()) continue;
        const int index = ElementIndexOf(s->ResolvedTarget());
        if (index <= blocker || !elements_[static_cast<size_t>(index)].interactable) continue;
        const Vector2 v = Center(elements_[static_cast<size_t>(index)].rect) - origin;
        const float along = v.x * dir.x + v.y * dir.y;
        if (along <= 0) continue;
        // Nearest wins, and straight ahead beats the same distance off to the side.
        const float score = along / (v.x * v.x + v.y * v.y);
        if (score > bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

void EventSystem::SetSelected(Selectable* s, bool byNavigation) {
    Selectable* old = selected_.Get();
    showSelection_ = byNavigation && s;
    if (old == s) return;
    selected_ = s;
    if (old) old->OnDeselect();
    if (s) s->OnSelect();
}

void EventSystem::ScrollSelectionIntoView() {
    Selectable* s = selected_.Get();
    if (!s) return;
    // The outline is drawn around the control's target graphic: that, with the outline, is what must show.
    const Graphic* outlined = s->ResolvedTarget();
    const GameObject& shown = outlined ? outlined->gameObject() : s->gameObject();
    for (GameObject* o = s->gameObject().parent(); o; o = o->parent())
        if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled()) {
            scroll->ScrollIntoView(shown);
            return;
        }
}

void EventSystem::Move(MoveDirection d) {
    Selectable* current = selected_.Get();
    if (!current) {
        // The first move picks the reachable control nearest the top left.
        const int blocker = BlockerIndex();
        Selectable* first = nullptr;
        float bestY = 0, bestX = 0;
        for (Selectable* s : selectables_) {
            if (!s->IsInteractable()) continue;
            const int index = ElementIndexOf(s->ResolvedTarget());
            if (index <= blocker || !elements_[static_cast<size_t>(index)].interactable) continue;
            const UiElement& e = elements_[static_cast<size_t>(index)];
            if (!e.Visible()) continue;
            if (!first || e.rect.y < bestY - 0.5f ||
                (std::abs(e.rect.y - bestY) <= 0.5f && e.rect.x < bestX)) {
                first = s;
                bestY = e.rect.y;
                bestX = e.rect.x;
            }
        }
        if (first) SetSelected(first, true);
        ScrollSelectionIntoView();
        return;
    }
    if (current->OnMove(d)) {
        showSelection_ = true;
        return;
    }
    if (Selectable* next = FindNeighbour(current, d)) SetSelected(next, true);
    showSelection_ = true;
    ScrollSelectionIntoView();
}

void EventSystem::HandleNavigation(InputSystem& input) {
    // A selection that left the screen, or went under a popup, is dropped.
    if (Selectable* s = selected_.Get(); s && !IsReachable(s)) SetSelected(nullptr);

    const bool escape = input.GetKeyDown(Key::ESCAPE);
    if (escape)
        if (Selectable* m = modal_.Get(); m && m->isActiveAndEnabled()) {
            m->OnCancel();
            backHandled_ = true;
        }

    Selectable* current = selected_.Get();
    const bool editing = current && current->capturesKeyboard();
    for (Key k : input.keyPresses()) {
        switch (k) {
            case Key::UP_ARROW:
                Move(MoveDirection::Up);
                break;
            case Key::DOWN_ARROW:
                Move(MoveDirection::Down);
                break;
            case Key::LEFT_ARROW:
                if (!editing) Move(MoveDirection::Left);
                break;
            case Key::RIGHT_ARROW:
                if (!editing) Move(MoveDirection::Right);
                break;
            case Key::TAB:
                Move(input.shiftHeld() ? MoveDirection::Up : MoveDirection::Down);
                break;
            default:
                break;
        }
    }
    if (input.GetKeyDown(Key::ENTER) && !editing)
        if (Selectable* s = selected_.Get(); s && s->IsInteractable()) {
            showSelection_ = true;
            s->OnSubmit();
        }
}

void EventSystem::HandleWheel(InputSystem& input) {
    const Vector2 notches = input.wheelDelta();
    if (notches.x == 0 && notches.y == 0) return;
    const UiElement* e = HitElement(input.mousePosition());
    if (!e) return;
    if (Selectable* s = SelectableAt(input.mousePosition()); s && s->OnScroll(notches)) return;
    // From the innermost scroll view outwards, the first that can still move takes the notches.
    for (const GameObject* o = &e->graphic->gameObject(); o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* h = dynamic_cast<DragScrollHandler*>(c.get()); h && c->isActiveAndEnabled())
                if (h->OnWheel(notches)) return;
}

void EventSystem::Release(Pointer& p) {
    p.fingerId = -1;
    p.pressed.Reset();
    p.dragTarget.Reset();
    p.dragHandler = nullptr;
    p.dragging = false;
}

void EventSystem::HandlePointers(InputSystem& input) {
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
                slot->start = t.position;
                slot->dragging = false;
                slot->pressed = SelectableAt(t.position);
                Selectable* s = slot->pressed.Get();
                Component* handler = (s && s->handlesDrag()) ? nullptr : HandlerAbove(HitElement(t.position));
                slot->dragTarget = handler;
                slot->dragHandler = dynamic_cast<DragScrollHandler*>(handler);
                if (s) {
                    // A press moves the selection to the control, without the keyboard's outline.
                    if (s != selected_.Get() || showSelection_) SetSelected(s, false);
                    s->OnPointerDown(t.position);
                } else if (Selectable* sel = selected_.Get(); sel && sel->capturesKeyboard()) {
                    SetSelected(nullptr);  // a press elsewhere ends the editing of a text field
                }
                break;
            }
            case TouchPhase::MOVED:
            case TouchPhase::STATIONARY: {
                if (!slot) break;
                const bool handlerAlive = slot->dragTarget.Get() != nullptr;
                if (slot->dragging) {
                    if (handlerAlive) slot->dragHandler->OnDragMove(t.position);
                    break;
                }
                const Vector2 moved = t.position - slot->start;
                if (handlerAlive && std::hypot(moved.x, moved.y) >= DRAG_THRESHOLD) {
                    // The press becomes the scroll view's drag: the control under it is let go unclicked.
                    if (Selectable* s = slot->pressed.Get()) s->OnPointerUp(t.position);
                    slot->pressed.Reset();
                    slot->dragging = true;
                    slot->dragHandler->OnBeginDrag(slot->start);
                    slot->dragHandler->OnDragMove(t.position);
                    break;
                }
                if (Selectable* s = slot->pressed.Get()) s->OnDrag(t.position);
                break;
            }
            case TouchPhase::ENDED:
            case TouchPhase::CANCELED:
                if (!slot) break;
                if (slot->dragging) {
                    if (slot->dragTarget.Get()) slot->dragHandler->OnEndDrag(t.position);
                } else if (Selectable* s = slot->pressed.Get()) {
                    s->OnPointerUp(t.position);
                    if (t.phase == TouchPhase::ENDED && SelectableAt(t.position) == s)
                        GuardedCall([&] { return "A click on " + s->gameObject().name(); },
                                    [&] { s->OnPointerClick(); });
                }
                Release(*slot);
                break;
        }
    }
}

void EventSystem::BeforeUpdate() {
    laidOut_ = false;
    backHandled_ = false;
    if (selectables_.empty() && scrollViews_ <= 0 && !modal_.Get()) return;
    InputSystem& input = InputSystem::Get();
    Layout();
    HandlePointers(input);
    HandleWheel(input);
    HandleNavigation(input);
}

}  // namespace engine
