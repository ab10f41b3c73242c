#include "menu/settings/SliderOption.h"

#include "core/SaveData.h"

void SliderOption::Awake() {
    engine::Ref<SliderOption> self(this);
    if (engine::Slider* s = slider.Get())
        s->onValueChanged.AddListener([self](float v) {
            if (SliderOption* o = self.Get()) o->SetValue(v);
        });
}

void SliderOption::SetValue(float v) {
    currentValue = v;
    SaveSettings();
}

void SliderOption::LoadSettings() {
    currentValue = SaveData::IsOpen() ? SaveData::Store().LoadFloat(Key(), defaultValue) : defaultValue;
    // Setting the slider raises the handler when the value differs from the slider's own.
    if (engine::Slider* s = slider.Get()) s->SetValue(currentValue);
}

void SliderOption::SaveSettings() {
    if (SaveData::IsOpen()) SaveData::Store().SaveFloat(Key(), currentValue);
}
