// A setting shown on a slider, stored as a float ("SETTING_NOTE_SPEED" and the volumes).
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Slider.h"
#include "menu/settings/SettingOption.h"

class SliderOption : public SettingOption {
public:
    engine::Ref<engine::Slider> slider;
    float defaultValue = 0;  // the value of a missing key
    float currentValue = 0;  // run time

    void Awake() override;
    // The slider's handler: keeps and stores the value.
    virtual void SetValue(float v);
    void LoadSettings() override;
    void SaveSettings() override;
};
