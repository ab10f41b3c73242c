#include "menu/settings/FloatSliderOption.h"

#include <cmath>
#include <cstdio>

void FloatSliderOption::SetValue(float v) {
    SliderOption::SetValue(v);
    SetTitle(v);
}

std::string FloatSliderOption::Format(float v) const {
    char buffer[64];
    const double shown = std::abs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v;  // never "-0.0"
    std::snprintf(buffer, sizeof buffer, showSign ? "%+.*f" : "%.*f", decimals, shown);
    return buffer + unit;
}

void FloatSliderOption::SetTitle(float v) {
    if (engine::Text* label = parameterText.Get()) label->text = Format(v);
}

void FloatSliderOption::LoadSettings() {
    SliderOption::LoadSettings();
    SetTitle(currentValue);
}
