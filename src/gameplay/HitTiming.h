// One judged hit as the play records it: the note's time and the signed distance in time of the press
// from it (early < 0, late > 0). The judgement itself uses the distance's size; the sign is kept for the
// results, the calibration of the output latency and replays.
#pragma once

#include <cstdint>

namespace Vellum::Music {

struct HitTiming {
    int32_t lane = 0;
    double noteSeconds = 0;    // the note's time on the track
    double offsetSeconds = 0;  // press track time − note time
};

}  // namespace Vellum::Music
