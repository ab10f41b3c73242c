#include "ui/AspectTransform.h"

#include "engine/runtime/GameObject.h"
#include "ui/AspectRatio.h"

void AspectTransform::Start() {
    if (!AspectRatio::IsWideRatio()) transform().SetPosition(correctedPosition);
}
