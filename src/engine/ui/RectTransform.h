// The placement of an interface element inside its parent: anchored position and size in interface
// units of the 1920×1080 reference canvas, pivot, and scale.
#pragma once

#include "engine/runtime/Math.h"
#include "engine/runtime/Transform.h"

namespace engine {

class RectTransform : public Transform {
public:
    explicit RectTransform(GameObject& owner) : Transform(owner) {}

    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
};

}  // namespace engine
