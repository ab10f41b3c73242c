#include "gameplay/StreakText.h"

#include <algorithm>

#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void StreakText::Start() {
    if (!text_) return;
    baseColor_ = text_->color;
    DisplayText::Set(*text_, {});
}

engine::Color StreakText::ColorFor(int32_t streakValue) const {
    engine::Color color = baseColor_;
    for (size_t i = 0; i < milestones.size() && i < milestoneColors.size(); ++i)
        if (streakValue >= milestones[i]) color = milestoneColors[i];
    return color;
}

void StreakText::PopOut() {
    const int32_t value = streak.value();
    Pop();
    if (!text_) return;
    DisplayText::SetInt(*text_, value);
    text_->color = ColorFor(value);
}

void StreakText::Missed() {
    Pop();
    if (!text_) return;
    DisplayText::Set(*text_, missedText);
    text_->color = baseColor_;
}
