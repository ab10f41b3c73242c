// The player's settings as the rest of the game applies them. At start the application applies every
// stored one that has an effect outside a play (volumes to the mixer, the interface language, the frame
// rate); a play reads the note speed, effects level, offsets and key bindings itself when it starts.
// The settings screen's rows apply a change through the same calls and store it as it is made.
#pragma once

#include <cstdint>

#include "core/PersistIdentifier.h"

class PlayerSettings {
public:
    // Applies every stored setting (missing ones keep the game's defaults); the runtime must exist.
    static void ApplyAtStart();

    // Sets the mixer parameter of a volume setting (its key is the parameter's name) to the level of the
    // linear gain `volume`; 0 is silence.
    static void ApplyVolume(PersistIdentifier setting, float volume);
    // Switches the interface to the language of a language dropdown index (English for unknown ones).
    static void ApplyLanguageIndex(int32_t index);
    // The engine's target frame rate for a frame-rate choice (GameManager::FrameRateForSetting).
    static void ApplyFrameRateChoice(int32_t choice);
};
