#include "menu/settings/ChoiceOption.h"

#include "core/SaveData.h"

void ChoiceOption::Awake() {
    engine::Ref<ChoiceOption> self(this);
    for (size_t i = 0; i < buttonList.size(); ++i)
        if (engine::Button* b = buttonList[i].Get())
            b->onClick.AddListener([self, i] {
                if (ChoiceOption* o = self.Get()) o->SetValue(static_cast<int>(i));
            });
}

void ChoiceOption::Highlight(int i) {
    for (size_t b = 0; b < buttonList.size(); ++b)
        if (engine::Button* button = buttonList[b].Get())
            button->normalColor = static_cast<int>(b) == i ? selectedColor : defaultColor;
}

void ChoiceOption::SetValue(int i) {
    currentValue = i;
    Highlight(i);
    SaveSettings();
}

void ChoiceOption::LoadSettings() {
    currentValue = SaveData::IsOpen() ? SaveData::Store().LoadInt(Key(), defaultValue) : defaultValue;
    Highlight(currentValue);
}

void ChoiceOption::SaveSettings() {
    if (SaveData::IsOpen()) SaveData::Store().SaveInt(Key(), currentValue);
}
