#include "ui/AdaptTransform.h"

#include "engine/runtime/GameObject.h"
#include "ui/AspectRatio.h"

void AdaptTransform::Start() {
    if (AspectRatio::IsWideRatio()) return;
    const engine::Vector3 p = transform().position();
    transform().SetPosition({p.x + ratio43Offset.x, p.y + ratio43Offset.y, p.z + ratio43Offset.z});
}
