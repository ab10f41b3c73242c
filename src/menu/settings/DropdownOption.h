// A setting chosen from a dropdown; the stored int is the entry's index.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Dropdown.h"
#include "menu/settings/SettingOption.h"

class DropdownOption : public SettingOption {
public:
    engine::Ref<engine::Dropdown> dropdown;
    int currentValue = 0;  // run time

    void Awake() override;
    virtual void SetValue(int i);
    void LoadSettings() override;
    void SaveSettings() override;
};
