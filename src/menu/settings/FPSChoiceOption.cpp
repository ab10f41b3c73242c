#include "menu/settings/FPSChoiceOption.h"

#include "menu/settings/PlayerSettings.h"

void FPSChoiceOption::SaveSettings() {
    ChoiceOption::SaveSettings();
    PlayerSettings::ApplyFrameRateChoice(currentValue);
}
