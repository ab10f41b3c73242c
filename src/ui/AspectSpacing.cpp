#include "ui/AspectSpacing.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace {

void SetSpacing(engine::Component& c, int32_t spacing) {
    auto* group = c.GetComponent<engine::VerticalLayoutGroup>();
    if (!group) return;
    group->spacing = static_cast<float>(spacing);
    group->SetDirty();
}

}  // namespace

void AspectSpacing::Resolve43() {
    SetSpacing(*this, spacing43);
}

void AspectSpacing::ResolveIphoneNotch() {
    SetSpacing(*this, spacingForIphoneNotch);
}
