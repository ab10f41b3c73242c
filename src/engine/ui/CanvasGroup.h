// Opacity for a whole subtree of the interface, and whether it takes pointer input.
#pragma once

#include "engine/runtime/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine
