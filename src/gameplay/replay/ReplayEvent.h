// One recorded input of a play: what happened (a lane's key or finger going down or up, a request for
// the special mode, the special mode running out) and the track time the judgement used for it.
#pragma once

#include <cstdint>

namespace Vellum::Music {

enum class ReplayEventKind : uint8_t {
    PRESS = 0,
    RELEASE = 1,
    SPECIAL_REQUEST = 2,
    SPECIAL_END = 3,
};

struct ReplayEvent {
    // Track seconds as judged: the play clock at the input's own instant less the player's audio offset.
    double trackSeconds = 0;
    ReplayEventKind kind = ReplayEventKind::PRESS;
    uint8_t lane = 0;  // 0 to 4; 0 for the special mode's events

    bool operator==(const ReplayEvent&) const = default;
};

}  // namespace Vellum::Music
