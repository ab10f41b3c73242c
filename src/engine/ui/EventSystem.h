// The pointer's and the keyboard's way into the interface. Each frame, after input is applied, it
// hit-tests the mouse and every touch against the laid-out canvases and sends enter/exit, down, drag, up
// and click to the topmost control (Selectable) under each pointer; a drag that starts over a scroll view
// and moves a few pixels becomes the scroll view's. The wheel goes to the control or scroll view under
// the mouse. The arrow keys (and the pad's D-pad) move the selection between the controls the pointer
// could reach (not those under a popup's backdrop), Enter (the pad's south button) submits it, and
// Escape first closes an open dropdown list. Raycast answers the topmost raycast target at a point.
#pragma once

#include <array>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class Canvas;
class Component;
class DragScrollHandler;
class Graphic;
class InputSystem;

class EventSystem : public RuntimeService {
public:
    static constexpr int MAX_POINTERS = 16;
    // Screen pixels a press must move before it becomes a scroll view's drag.
    static constexpr float DRAG_THRESHOLD = 8;

    EventSystem();
    // The service of the current runtime (created on first use, after the input service).
    static EventSystem& Get();

    // The topmost graphic with raycastTarget under `screen` (pixels, origin bottom-left, as input gives
    // them), skipping subtrees whose canvas group does not block raycasts; null when none.
    Graphic* Raycast(Vector2 screen);
    // The control that would receive a press at `screen`: the nearest Selectable at or above the topmost
    // hit graphic, when it and its canvas groups are interactable; null otherwise.
    Selectable* SelectableAt(Vector2 screen);

    // Controls that are enabled (Selectable registers itself).
    void Register(Selectable* s);
    void Unregister(Selectable* s);
    const std::vector<Selectable*>& selectables() const { return selectables_; }

    // The selected control (null when none). `byNavigation` shows the selection outline: a selection
    // made with keys or the pad is drawn highlighted, one made by a click is not.
    Selectable* selected() const { return selected_.Get(); }
    void SetSelected(Selectable* s, bool byNavigation = false);
    bool showSelection() const { return showSelection_ && selected_.Get() != nullptr; }
    // Colour and width (screen pixels) of the outline drawn around the selected control.
    Color selectionColor{1.0f, 0.78f, 0.2f, 1};
    float selectionWidth = 3;
    // Whether `s` can take the selection now: interactable and not under a popup's backdrop.
    bool IsReachable(Selectable* s);
    // The control the selection moves to from `from` in `direction` (null when none).
    Selectable* FindNeighbour(Selectable* from, MoveDirection direction);

    // While set, Escape goes to this control's OnSubmit-free close (an open dropdown list) and the
    // rest of the frame sees it as handled.
    void SetModal(Selectable* owner) { modal_ = owner; }
    Selectable* modal() const { return modal_.Get(); }
    // True in a frame in which Escape was used to close an open list: other Escape handlers skip it.
    bool backHandledThisFrame() const { return backHandled_; }

    // Scroll views take the wheel and drags even on screens without controls.
    void CountScrollView(int delta) { scrollViews_ += delta; }

    void BeforeUpdate() override;

private:
    struct Pointer {
        int fingerId = -1;
        Ref<Selectable> pressed;
        Ref<Component> dragTarget;  // the scroll view under the press, if any
        DragScrollHandler* dragHandler = nullptr;
        bool dragging = false;
        Vector2 start;
    };
    void Layout();
    const UiElement* HitElement(Vector2 screen) const;
    int ElementIndexOf(const Graphic* g) const;
    int BlockerIndex() const;
    void HandlePointers(InputSystem& input);
    void HandleWheel(InputSystem& input);
    void HandleNavigation(InputSystem& input);
    void Move(MoveDirection d);
    void Release(Pointer& p);
    void ScrollSelectionIntoView();
    // The nearest drag and scroll handler at or above the object of a hit element.
    Component* HandlerAbove(const UiElement* e) const;

    std::vector<Selectable*> selectables_;
    std::vector<Canvas*> canvases_;
    std::vector<UiElement> elements_;
    std::array<Pointer, MAX_POINTERS> pointers_{};
    Ref<Selectable> hovered_;
    Ref<Selectable> selected_;
    Ref<Selectable> modal_;
    bool showSelection_ = false;
    bool backHandled_ = false;
    bool laidOut_ = false;
    int scrollViews_ = 0;
};

}  // namespace engine
