// On a screen that is not wide, the glow of its object takes an authored brightness and outline width.
#pragma once

#include <cstdint>

#include "engine/runtime/Component.h"

class AspectGlow : public engine::Component {
public:
    // Authored.
    float correctedBrightness = 2;
    int32_t correctedOutlineWidth = 0;

    void Start() override;
};
