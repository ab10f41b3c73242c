// The streak label: empty at the start, the streak in decimal after each hit (PopOut, bound to
// tileActivatedEvent) and "Missed" after a miss (Missed, bound to missedNoteEvent), each with a pop.
#pragma once

#include <string>

#include "core/ValueReference.h"
#include "gameplay/PopText.h"

class StreakText : public PopText {
public:
    // Authored.
    Quillon::SO::IntReference streak;
    std::string missedText = "Missed";

    void Start() override;
    void PopOut();
    void Missed();
};
