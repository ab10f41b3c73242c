// A scroll bar: a handle sliding along the bar's own rectangle. `size` is the fraction of the content
// that shows (the handle's length), `value` where the view is (0 = bottom or left, 1 = top or right).
// Dragging the handle or pressing the bar beside it, the wheel and the arrow keys change the value.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;

class Scrollbar : public Selectable {
public:
    Ref<GameObject> handle;  // a child of the bar; its anchors are set from value and size
    bool vertical = true;
    float keyStep = 0.1f;  // value change per arrow key
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    float size() const { return size_; }
    // Clamped to [0, 1]; raises onValueChanged when it changes and `notify` is true.
    void SetValue(float v, bool notify = true);
    void SetSize(float s);

    void Start() override;
    void OnPointerDown(Vector2 screen) override;
    void OnDrag(Vector2 screen) override;
    bool OnMove(MoveDirection direction) override;
    bool handlesDrag() const override { return true; }

private:
    void UpdateHandle();
    // The value that puts the handle's centre, less the grab offset, under the pointer.
    float ValueAt(Vector2 screen) const;
    float value_ = 1;
    float size_ = 1;
    float grabOffset_ = 0;  // pointer to handle centre, in bar fractions
};

}  // namespace engine
