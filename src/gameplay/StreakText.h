// The streak label: empty at the start, the streak in decimal after each hit (PopOut, bound to
// tileActivatedEvent) and "Missed" after a miss (Missed, bound to missedNoteEvent), each with a pop.
// Streak milestones are marked: from each milestone on, the label takes that milestone's colour.
#pragma once

#include <string>
#include <vector>

#include "core/ValueReference.h"
#include "engine/runtime/Math.h"
#include "gameplay/PopText.h"

class StreakText : public PopText {
public:
    // Authored.
    Quillon::SO::IntReference streak;
    std::string missedText = "Missed";
    // Ascending streaks (16, 64) and the colour the label takes from each; the label's own colour below.
    std::vector<int> milestones;
    std::vector<engine::Color> milestoneColors;

    void Start() override;
    void PopOut();
    void Missed();
    // The colour for a streak: the colour of the highest milestone reached, else the label's own.
    engine::Color ColorFor(int32_t streakValue) const;

private:
    engine::Color baseColor_ = engine::Color::White();
};
