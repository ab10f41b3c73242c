// A volume slider: its value is a linear gain, and the mixer parameter named after its key follows it
// in decibels (0 is silence).
#pragma once

#include "menu/settings/SliderOption.h"

class AudioSliderOption : public SliderOption {
public:
    void SetValue(float v) override;
    void LoadSettings() override;
};
