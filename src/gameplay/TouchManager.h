// Routes touches to lanes: a touch that begins on a lane (found by a point query on the lanes' own
// layer) judges that lane at the instant the finger went down and holds it; when that finger lifts, the
// same lane is let go, even if the finger has slid elsewhere. A touch on an interface control, or any
// touch while the play is paused, presses no lane.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/runtime/Component.h"
#include "gameplay/TouchRecord.h"

namespace Vellum::Music {

class TouchManager : public engine::Component {
public:
    // Authored: the layers whose colliders answer a touch (the lanes' layer only, so that tiles, hit
    // areas and the recycler never stand in for a lane).
    uint32_t laneLayerMask = 0xFFFFFFFFu;
    std::vector<TouchRecord> touchRecords;  // one per finger holding a lane, in the order touches began

    void Awake() override;
    void Update() override;

private:
    static bool PlayIsPausedAt(double platformSeconds);
};

}  // namespace Vellum::Music
