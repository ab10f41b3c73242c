// What the results screen shows of the play just finished beyond its counts: the replay of it (to
// watch again) and the signed timing of every hit (for the histogram). Set when a play's result is
// settled, for a watched replay as for the player's own play.
#pragma once

#include <memory>
#include <vector>

#include "gameplay/HitTiming.h"
#include "gameplay/replay/Replay.h"

namespace Vellum::Music {

class LastPlay {
public:
    static void Set(std::shared_ptr<const Replay> replay, std::vector<HitTiming> hits);
    static void Clear();
    static std::shared_ptr<const Replay> TheReplay();
    static const std::vector<HitTiming>& Hits();
};

}  // namespace Vellum::Music
