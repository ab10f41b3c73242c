#include "engine/ui/LayoutElement.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

void LayoutElement::MarkLayoutDirty() {
    if (GameObject* parent = gameObject().parent())
        if (auto* group = parent->GetComponent<LayoutGroup>()) group->SetDirty();
}

}  // namespace engine
