#include "gameplay/AccuracyText.h"

#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void AccuracyText::Awake() { text_ = GetComponent<engine::Text>(); }

void AccuracyText::Start() {
    if (text_) DisplayText::Set(*text_, {});
}

float AccuracyText::Percentage(int32_t hits, int32_t missedCount) {
    const int64_t total = static_cast<int64_t>(hits) + missedCount;
    if (total == 0) return 0;
    return static_cast<float>(hits) / static_cast<float>(total) * 100.0f;
}

void AccuracyText::UpdateAccuracy() {
    const int32_t hits = fair.value() + good.value() + perfect.value();
    percentage = Percentage(hits, missed.value());
    if (text_) DisplayText::SetPercent(*text_, percentage);
}
