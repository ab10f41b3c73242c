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
    return normalColor;
}

Graphic* Selectable::ResolvedTarget() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    EventSystem::Get().Register(this);
}

void Selectable::OnDisable() {
    hovered_ = false;
    pressed_ = false;
    if (!Runtime::HasCurrent()) return;
    if (EventSystem* events = Runtime::Current().FindService<EventSystem>()) events->Unregister(this);
}

}  // namespace engine
