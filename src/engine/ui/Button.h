// A pressable interface control: tinted by hover and press, raises onClick when the pointer is pressed
// and released over it (mouse or touch), or when it is selected and Enter (the pad's south button) is
// pressed.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button : public Selectable {
public:
    UiEvent<> onClick;
    void OnPointerClick() override;
    void OnSubmit() override { OnPointerClick(); }
};

}  // namespace engine
