#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on, bool notify) {
    const bool changed = on != isOn_;
    isOn_ = on;
    ShowCheck();
    if (changed && notify) onValueChanged.Invoke(isOn_);
}

void Toggle::Start() {
    ShowCheck();
}

void Toggle::OnPointerClick() {
    if (interactable && isActiveAndEnabled()) SetIsOn(!isOn_);
}

void Toggle::ShowCheck() {
    if (Graphic* g = checkGraphic.Get()) g->SetEnabled(isOn_);
}

}  // namespace engine
