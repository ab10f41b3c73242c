// What the application hands the "Intro" scene for the start of the game: how to open the content
// catalog once the player is signed in (the packs come from the title service), how to open what is on
// the device when the service cannot be reached, and whether anything playable is there. Unset
// members: the intro goes on with the asset resolver that is current (tests, offline runs).
#pragma once

#include <functional>
#include <string>

#include "engine/runtime/Result.h"

namespace scenes {

struct StartupServices {
    std::function<engine::Result<void>()> openCatalog;
    std::function<engine::Result<void>()> openOfflineCatalog;
    std::function<bool()> offlineAvailable;
    bool serviceOnThisDevice = true;  // the embedded service: no network needed to sign in

    static StartupServices& Get();
};

}  // namespace scenes
