// A slider whose value is shown beside it with its unit: the note speed ("2.5s") and the timing
// offsets ("+23ms").
#pragma once

#include <string>

#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"
#include "menu/settings/SliderOption.h"

class FloatSliderOption : public SliderOption {
public:
    engine::Ref<engine::Text> parameterText;
    std::string unit;
    std::string title;      // authored, not used by the code
    int decimals = 1;       // shown after the point
    bool showSign = false;  // "+23ms" for offsets

    void SetValue(float v) override;
    void SetTitle(float v);
    void LoadSettings() override;
    // The label's text for `v`.
    std::string Format(float v) const;
};
