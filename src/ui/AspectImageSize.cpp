#include "ui/AspectImageSize.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace {

void SetSize(engine::Component& c, engine::Vector2 size) {
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&c.transform())) rect->sizeDelta = size;
}

}  // namespace

void AspectImageSize::Resolve43() { SetSize(*this, size43); }

void AspectImageSize::ResolveIphoneNotch() { SetSize(*this, sizeForIphoneNotch); }
