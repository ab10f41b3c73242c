#include "menu/settings/AudioSliderOption.h"

#include "menu/settings/PlayerSettings.h"

void AudioSliderOption::SetValue(float v) {
    SliderOption::SetValue(v);
    PlayerSettings::ApplyVolume(persistIdentifier, currentValue);
}

void AudioSliderOption::LoadSettings() {
    SliderOption::LoadSettings();
    PlayerSettings::ApplyVolume(persistIdentifier, currentValue);
}
