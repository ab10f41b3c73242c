// An on/off interface control: a click (or Enter / the pad's south button while selected) flips isOn, shows
// or hides its check graphic and raises onValueChanged with the new value.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Toggle : public Selectable {
public:
    Ref<Graphic> checkGraphic;  // enabled while on
    UiEvent<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Sets the value; raises onValueChanged when it changes and `notify` is true.
    void SetIsOn(bool on, bool notify = true);
    void Start() override;
    void OnPointerClick() override;
    void OnSubmit() override { OnPointerClick(); }

private:
    void ShowCheck();
    bool isOn_ = false;
};

}  // namespace engine
