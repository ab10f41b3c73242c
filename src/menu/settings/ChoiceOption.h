// A setting chosen with a row of buttons, one per choice; the stored int is the chosen button's index.
#pragma once

#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "menu/settings/SettingOption.h"

class ChoiceOption : public SettingOption {
public:
    std::vector<engine::Ref<engine::Button>> buttonList;
    // The tints that stand for the default and selected pictures of a choice button.
    engine::Color defaultColor{0.55f, 0.55f, 0.6f, 1};
    engine::Color selectedColor = engine::Color::White();
    int defaultValue = 1;  // the choice shown and kept when nothing is saved yet
    int currentValue = 1;  // run time

    void Awake() override;
    virtual void SetValue(int i);
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    void Highlight(int i);
};
