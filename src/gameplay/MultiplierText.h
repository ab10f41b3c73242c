// The multiplier label: empty at the start; PopOut (bound to multiplierChangeEvent) puts the label back
// at its authored place, pops it, shows "X" and the multiplier, and plays burst preset 1 when effects
// are allowed (the SETTING_VFX choice is not 0).
#pragma once

#include "core/ValueReference.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "gameplay/PopText.h"

namespace engine {
class BurstEffect;
}

class MultiplierText : public PopText {
public:
    static constexpr int BURST_PRESET = 1;

    // Authored.
    Quillon::SO::IntReference multiplier;
    engine::Ref<engine::BurstEffect> burstEffect;

    // Run time.
    engine::Vector2 defaultPos{};  // the label's anchored position when created
    bool allowVFX = true;

    void Awake() override;
    void Start() override;
    void PopOut();
};
