// The entry gate's pictures: two steel doors with bands, bolts and a glowing inner edge, each carrying
// half of the game's name, and the red light over them, on a canvas of their own above everything.
// Colours and sizes come from the "gateDoor", "gateLogo" and "gateLight" elements of hud.json.
#pragma once

#include "kit/HudLayout.h"

class TransitionGate;

namespace scenes {

struct TransitionGateTemplate {
    static constexpr int GATE_SORTING_ORDER = 20;

    // Builds the gate closed over the screen; the caller sets its channels.
    static TransitionGate* Build(const HudLayout& hud);
};

}  // namespace scenes
