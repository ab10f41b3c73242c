// On a screen that is not wide, the camera of its object shows more of the world: orthographic size 7.2.
#pragma once

#include "engine/runtime/Component.h"

namespace engine {
class Camera;
}

class AspectCamera : public engine::Component {
public:
    static constexpr float NARROW_ORTHOGRAPHIC_SIZE = 7.2f;

    void Awake() override;
    void Start() override;

private:
    engine::Camera* camera_ = nullptr;
};
