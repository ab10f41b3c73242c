// The rating prompt's trigger: after every third submitted play (RATE_US_COUNT 3, 6, 9, …) it spawns the
// rate-us popup, until the player rated the game or asked not to be asked again (RATE_US_POPUP_DISABLE).
#pragma once

#include "engine/runtime/Component.h"

class RateUs : public engine::Component {
public:
    // A response wired in the authored scene; true when it spawned the popup.
    bool SpawnRateUsPopup();
};
