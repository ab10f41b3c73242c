#include "ui/AspectLayoutElement.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/LayoutElement.h"

namespace {

void SetPreferred(engine::Component& c, engine::Vector2 size) {
    auto* element = c.GetComponent<engine::LayoutElement>();
    if (!element) return;
    element->preferredWidth = size.x;
    element->preferredHeight = size.y;
    element->MarkLayoutDirty();
}

}  // namespace

void AspectLayoutElement::Resolve43() {
    SetPreferred(*this, size43);
}

void AspectLayoutElement::ResolveIphoneNotch() {
    SetPreferred(*this, sizeForIphoneNotch);
}
