// Gives the vertical layout group of its object an authored spacing on 4:3 screens and another on
// notched and ultra-wide ones.
#pragma once

#include <cstdint>

#include "ui/AspectChange.h"

class AspectSpacing : public AspectChange {
public:
    // Authored.
    int32_t spacing43 = 0;
    int32_t spacingForIphoneNotch = 0;

    void Resolve43() override;
    void ResolveIphoneNotch() override;
};
