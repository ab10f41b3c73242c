#include "gameplay/KeyUI.h"

#include "engine/input/InputAction.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Text.h"

void KeyUI::Start() {
    gameObject().SetActive(false);
    if (!keyAction || keyAction->bindings().empty()) return;
    if (engine::GameObject* label = keyLabel.Get())
        if (auto* text = label->GetComponent<engine::Text>()) text->text = keyAction->GetBindingDisplayString(0);
}
