// The share of notes hit so far, whatever their precision: empty at the start; UpdateAccuracy (bound to
// tileActivatedEvent and missedNoteEvent) shows (fair + good + perfect) / (those + missed) × 100 with one
// decimal ("97.5%"), 0 when no note has been judged.
#pragma once

#include <cstdint>

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"

namespace engine {
class Text;
}

class AccuracyText : public engine::Component {
public:
    // Authored.
    Quillon::SO::IntReference fair, good, perfect, missed;

    // Run time.
    float percentage = 0;

    void Awake() override;
    void Start() override;
    void UpdateAccuracy();
    // hits / (hits + missed) × 100 in single precision; 0 when both are 0.
    static float Percentage(int32_t hits, int32_t missedCount);

private:
    engine::Text* text_ = nullptr;
};
