#include "menu/settings/DropdownOption.h"

#include "core/SaveData.h"

void DropdownOption::Awake() {
    engine::Ref<DropdownOption> self(this);
    if (engine::Dropdown* d = dropdown.Get())
        d->onValueChanged.AddListener([self](int i) {
            if (DropdownOption* o = self.Get()) o->SetValue(i);
        });
}

void DropdownOption::SetValue(int i) {
    currentValue = i;
    SaveSettings();
}

void DropdownOption::LoadSettings() {
    currentValue = SaveData::IsOpen() ? SaveData::Store().LoadInt(Key(), 0) : 0;
    if (engine::Dropdown* d = dropdown.Get()) d->SetValue(currentValue);
}

void DropdownOption::SaveSettings() {
    if (SaveData::IsOpen()) SaveData::Store().SaveInt(Key(), currentValue);
}
