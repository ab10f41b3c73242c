#include "engine/ui/Selectable.h"

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

Color Selectable::CurrentTint() const {
    if (!interactable) return disabledColor;
    if (pressed_) return pressedColor;
    if (hovered_) return highlightedColor;
    if (selected_) return selectedColor;
    return normalColor;
}

Graphic* Selectable::ResolvedTarget() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

void Selectable::OnEnable() {
    EventSystem::Get().Register(this);
}

void Selectable::OnDisable() {
    hovered_ = false;
    pressed_ = false;
    if (!Runtime::HasCurrent()) return;
    if (EventSystem* events = Runtime::Current().FindService<EventSystem>()) events->Unregister(this);
    selected_ = false;
}

}  // namespace engine
