#include "ui/AdaptTransform.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/AspectRatio.h"

void AdaptTransform::Start() {
    if (AspectRatio::IsWideRatio()) return;
    // An interface element moves in its canvas's units.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&transform())) {
        rect->anchoredPosition = rect->anchoredPosition + engine::Vector2{ratio43Offset.x, ratio43Offset.y};
        return;
    }
    const engine::Vector3 p = transform().position();
    transform().SetPosition({p.x + ratio43Offset.x, p.y + ratio43Offset.y, p.z + ratio43Offset.z});
}
