// The frame-rate choice: 0 is 30 frames per second, 1 is 60, and on the desktop 2 the display's refresh
// (vsync), 3 is 144, 4 is 240 and 5 unlimited (GameManager::FrameRateForSetting maps them); the engine's
// target follows when it is stored, and the platform applies it from the next frame.
#pragma once

#include "menu/settings/ChoiceOption.h"

class FPSChoiceOption : public ChoiceOption {
public:
    void SaveSettings() override;
};
