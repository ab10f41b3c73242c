// Base of the interface controls (Button, Toggle, Slider, Scrollbar, Dropdown, InputField): interactable
// or not, a colour tint of its target graphic for the normal, hovered, pressed, selected and disabled
// states, and its place in keyboard and gamepad navigation. The event system sends the pointer's enter,
// exit, down, drag, up and click to the topmost control under it, and moves the selection between
// controls with the arrow keys or the pad's D-pad; Enter or the pad's south button submits the selected
// control.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {

class Graphic;

enum class MoveDirection { Up, Down, Left, Right };

class Selectable;

// How the selection leaves a control: to the nearest control in the pressed direction (Automatic),
// to the authored neighbours (Explicit; a null neighbour stops there), or never (None).
enum class NavigationMode { Automatic, Explicit, None };

struct Navigation {
    NavigationMode mode = NavigationMode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public Component {
public:
    bool interactable = true;
    // The graphic tinted by the state; null = the first graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color selectedColor{0.96f, 0.96f, 0.96f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    Navigation navigation;

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    // Whether the event system's selection is on this control.
    bool selected() const { return selected_; }
    // The tint the renderer multiplies the target graphic's colour by, for the current state.
    Color CurrentTint() const;
    Graphic* ResolvedTarget() const;
    // Whether it can take the selection or a press now (enabled, active, interactable).
    bool IsInteractable() const;

    void OnEnable() override;
    void OnDisable() override;

    // Pointer positions are screen pixels, origin bottom-left (as input delivers them).
    virtual void OnPointerEnter() { hovered_ = true; }
    virtual void OnPointerExit() { hovered_ = false; }
    virtual void OnPointerDown(Vector2 /*screen*/) { pressed_ = true; }
    virtual void OnDrag(Vector2 /*screen*/) {}
    virtual void OnPointerUp(Vector2 /*screen*/) { pressed_ = false; }
    virtual void OnPointerClick() {}
    // Wheel notches while the pointer is over it; false lets the scroll view around it have them.
    virtual bool OnScroll(Vector2 /*notches*/) { return false; }

    // The selection arrived or left (the event system calls these).
    virtual void OnSelect() { selected_ = true; }
    virtual void OnDeselect() { selected_ = false; }
    // Enter or the pad's south button while selected.
    virtual void OnSubmit() {}
    // Escape (the pad's east button) while this control is the event system's modal (an open list).
    virtual void OnCancel() {}
    // A direction while selected; true when the control used it (a slider's value) so the selection
    // stays.
    virtual bool OnMove(MoveDirection /*direction*/) { return false; }
    // True while the control reads the keyboard itself (a text field being edited): the event system
    // then leaves Left, Right and Enter to it.
    virtual bool capturesKeyboard() const { return false; }
    // True when a drag that starts on it is its own (a slider's handle) rather than its scroll view's.
    virtual bool handlesDrag() const { return false; }

private:
    bool hovered_ = false;
    bool pressed_ = false;
    bool selected_ = false;
};

}  // namespace engine
