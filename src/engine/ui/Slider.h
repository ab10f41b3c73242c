// A horizontal value control: pressing or dragging the pointer across its rectangle sets the value
// between minValue and maxValue, Left/Right (the D-pad) step it while it is selected; its fill image
// shows the value as a fill amount and its handle sits at the value. With wholeNumbers the value is
// rounded to integers.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Image;
class GameObject;

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    Ref<Image> fillImage;    // a Filled image whose fill amount follows the value
    Ref<GameObject> handle;  // placed along the slider at the value (its anchors are set)
    bool wholeNumbers = false;
    float keyStep = 0;  // value change per key; 0 = a tenth of the range (1 with wholeNumbers)
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to [minValue, maxValue]; raises onValueChanged when it changes and `notify` is true.
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;

    void Start() override;
    void OnPointerDown(Vector2 screen) override;
    void OnDrag(Vector2 screen) override;
    bool OnMove(MoveDirection direction) override;
    bool handlesDrag() const override { return true; }

private:
    void SetFromPointer(Vector2 screen);
    void ShowFill();
    float value_ = 0;
};

}  // namespace engine
