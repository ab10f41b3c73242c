// The interface language: entry i of the dropdown is LanguageFromDropdownIndex(i); choosing it switches
// every text at once.
#pragma once

#include "menu/settings/DropdownOption.h"

class LanguageDropdownOption : public DropdownOption {
public:
    void SetValue(int i) override;
    void LoadSettings() override;
};
