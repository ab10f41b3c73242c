#include "menu/settings/LanguageDropdownOption.h"

#include <string>

#include "engine/app/Log.h"
#include "menu/settings/PlayerSettings.h"
#include "ui/Localization.h"

void LanguageDropdownOption::SetValue(int i) {
    DropdownOption::SetValue(i);
    PlayerSettings::ApplyLanguageIndex(i);
}

void LanguageDropdownOption::LoadSettings() {
    DropdownOption::LoadSettings();
    const SupportedLanguages current = Localization::GetCurrentLanguage();
    engine::Log::Info("Current language: " + std::string(ToName(current)));
    const int index = DropdownIndexOf(current);
    if (engine::Dropdown* d = dropdown.Get()) d->SetValue(index);
    // A stored index naming no language is replaced by the language's own entry.
    if (currentValue != index) DropdownOption::SetValue(index);
}
