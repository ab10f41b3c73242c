// Gives the image rectangle of its object an authored size on 4:3 screens and another on notched and
// ultra-wide ones.
#pragma once

#include "engine/runtime/Math.h"
#include "ui/AspectChange.h"

class AspectImageSize : public AspectChange {
public:
    // Authored.
    engine::Vector2 size43{};
    engine::Vector2 sizeForIphoneNotch{};

    void Resolve43() override;
    void ResolveIphoneNotch() override;
};
