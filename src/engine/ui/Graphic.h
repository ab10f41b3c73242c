// Base of drawn interface elements: a colour and whether the pointer hit test may pick it.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

}  // namespace engine
