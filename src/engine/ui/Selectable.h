// Base of the interface controls the pointer works (Button, Toggle, Slider): interactable or not, and
// a colour tint of its target graphic for the normal, hovered, pressed and disabled states. The event
// system sends the pointer's enter, exit, down, drag, up and click to the topmost control under it.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {

class Graphic;

class Selectable : public Component {
public:
    bool interactable = true;
    // The graphic tinted by the state; null = the first graphic on this object.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::White();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }
    // The tint the renderer multiplies the target graphic's colour by, for the current state.
    Color CurrentTint() const;
    Graphic* ResolvedTarget() const;

    void OnEnable() override;
    void OnDisable() override;

    // Pointer positions are screen pixels, origin bottom-left (as input delivers them).
    virtual void OnPointerEnter() { hovered_ = true; }
    virtual void OnPointerExit() { hovered_ = false; }
    virtual void OnPointerDown(Vector2 /*screen*/) { pressed_ = true; }
    virtual void OnDrag(Vector2 /*screen*/) {}
    virtual void OnPointerUp(Vector2 /*screen*/) { pressed_ = false; }
    virtual void OnPointerClick() {}

private:
    bool hovered_ = false;
    bool pressed_ = false;
};

}  // namespace engine
