#include "engine/render/Camera.h"

#include <vector>

#include "engine/runtime/GameObject.h"

namespace engine {
namespace {
std::vector<Ref<Camera>> cameras;
Vector2 screen{1920, 1080};
}  // namespace

Camera* Camera::main() {
    for (auto& c : cameras)
        if (Camera* cam = c.Get(); cam && cam->isActiveAndEnabled()) return cam;
    return nullptr;
}

void Camera::OnEnable() { cameras.emplace_back(this); }

void Camera::OnDisable() {
    std::erase_if(cameras, [this](const Ref<Camera>& c) { return !c || c.Get() == this; });
}

Vector2 Camera::screenSize() { return screen; }
void Camera::SetScreenSize(Vector2 pixels) { screen = pixels; }

Vector3 Camera::ScreenToWorldPoint(Vector3 p) const {
    const float unitsPerPixel = (2 * orthographicSize) / screen.y;
    Vector3 centre = transform().position();
    return {centre.x + (p.x - screen.x / 2) * unitsPerPixel, centre.y + (screen.y / 2 - p.y) * unitsPerPixel, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    const float pixelsPerUnit = screen.y / (2 * orthographicSize);
    Vector3 centre = transform().position();
    return {screen.x / 2 + (w.x - centre.x) * pixelsPerUnit, screen.y / 2 - (w.y - centre.y) * pixelsPerUnit, w.z};
}

}  // namespace engine
