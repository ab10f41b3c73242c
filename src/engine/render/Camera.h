// The orthographic camera: a view of `orthographicSize` world units above and below its centre,
// mapped onto the screen. Converts screen points (pixels, y down) to world points.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class Camera : public Component {
public:
    float orthographicSize = 5;  // half the visible height, world units
    Color backgroundColor{0, 0, 0, 1};

    // The scene's main camera: the first enabled one created.
    static Camera* main();
    void OnEnable() override;
    void OnDisable() override;

    // Screen size in pixels the camera maps onto (set by the platform).
    static Vector2 screenSize();
    static void SetScreenSize(Vector2 pixels);

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
};

}  // namespace engine
