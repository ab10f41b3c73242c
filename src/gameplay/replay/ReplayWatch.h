// The replay the next "Game" scene plays back instead of taking the player's input: the menu asks for
// it, the scene takes it when it is built.
//   ReplayWatch::Request(replay);  GameManager::Instance()->GameScene();
#pragma once

#include <memory>

#include "gameplay/replay/Replay.h"

namespace Vellum::Music {

class ReplayWatch {
public:
    static void Request(std::shared_ptr<const Replay> replay);
    // The requested replay, once: the request is cleared, so the play after it is the player's again.
    static std::shared_ptr<const Replay> Take();
    static bool IsRequested();
};

}  // namespace Vellum::Music
