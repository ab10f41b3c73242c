// The frame-rate choice: 0 is 30 frames per second, 1 is 60; the engine's target follows when it is
// stored.
#pragma once

#include "menu/settings/ChoiceOption.h"

class FPSChoiceOption : public ChoiceOption {
public:
    void SaveSettings() override;
};
