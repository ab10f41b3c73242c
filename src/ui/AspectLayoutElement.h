// Gives the layout element of its object an authored preferred size on 4:3 screens and another on
// notched and ultra-wide ones; its layout group lays the children out again.
#pragma once

#include "engine/runtime/Math.h"
#include "ui/AspectChange.h"

class AspectLayoutElement : public AspectChange {
public:
    // Authored.
    engine::Vector2 size43{};
    engine::Vector2 sizeForIphoneNotch{};

    void Resolve43() override;
    void ResolveIphoneNotch() override;
};
