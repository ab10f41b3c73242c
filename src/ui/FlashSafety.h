// Whether the player asked for reduced flashing (the "reduce flashing" setting): the gate's light stays
// off, hits do not flash the lane or the tile white and bursts stay small. Read when a scene starts.
#pragma once

class FlashSafety {
public:
    // The saved setting; off when nothing is saved or the save store is closed.
    static bool Reduced();
};
