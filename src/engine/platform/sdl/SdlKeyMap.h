// Keyboard translation for the desktop platform: SDL scancodes (physical key positions, so a lane key
// stays where it is on any layout) to the engine's keys.
#pragma once

#include <SDL_scancode.h>

#include "engine/input/Key.h"

namespace engine {

class SdlKeyMap {
public:
    // Key::NONE for keys the engine does not name.
    static Key FromScancode(SDL_Scancode scancode);
    // The scancode of an engine key (tests push events with it); SDL_SCANCODE_UNKNOWN for NONE.
    static SDL_Scancode ToScancode(Key key);
};

}  // namespace engine
