// Which lane a finger pressed, so that lifting the finger lets go of that lane wherever it has slid.
#pragma once

#include <cstdint>

#include "engine/runtime/Object.h"
#include "gameplay/TileActivator.h"

namespace Vellum::Music {

struct TouchRecord {
    int32_t touchId = 0;  // the finger identifier
    engine::Ref<TileActivator> tileActivator;

    TouchRecord() = default;
    TouchRecord(int32_t touchId_, TileActivator* tileActivator_) : touchId(touchId_), tileActivator(tileActivator_) {}
};

}  // namespace Vellum::Music
