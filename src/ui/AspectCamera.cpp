#include "ui/AspectCamera.h"

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "ui/AspectRatio.h"

void AspectCamera::Awake() { camera_ = GetComponent<engine::Camera>(); }

void AspectCamera::Start() {
    if (camera_ && !AspectRatio::IsWideRatio()) camera_->orthographicSize = NARROW_ORTHOGRAPHIC_SIZE;
}
