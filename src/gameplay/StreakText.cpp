#include "gameplay/StreakText.h"

#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void StreakText::Start() {
    if (text_) DisplayText::Set(*text_, {});
}

void StreakText::PopOut() {
    Pop();
    if (text_) DisplayText::SetInt(*text_, streak.value());
}

void StreakText::Missed() {
    Pop();
    if (text_) DisplayText::Set(*text_, missedText);
}
