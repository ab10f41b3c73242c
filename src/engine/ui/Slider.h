// A horizontal value control: pressing or dragging the pointer across its rectangle sets the value
// between minValue and maxValue; its fill image shows the value as a fill amount.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Image;

class Slider : public Selectable {
public:
    float minValue = 0;
    float maxValue = 1;
    Ref<Image> fillImage;  // a Filled image whose fill amount follows the value
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    // Clamped to [minValue, maxValue]; raises onValueChanged when it changes and `notify` is true.
    void SetValue(float v, bool notify = true);
    float normalizedValue() const;

    void Start() override;
    void OnPointerDown(Vector2 screen) override;
    void OnDrag(Vector2 screen) override;

private:
    void SetFromPointer(Vector2 screen);
    void ShowFill();
    float value_ = 0;
};

}  // namespace engine
