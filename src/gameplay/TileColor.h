// The colours of one lane's tiles: the tile itself and its glow. The conductor holds one per lane and
// hands it to every tile and trail it spawns in that lane.
#pragma once

#include "engine/runtime/Math.h"

namespace Vellum::Music {

struct TileColor {
    engine::Color noteTileColor = engine::Color::White();  // the tile's own colour
    engine::Color glowColor = engine::Color::White();      // the colour of its glow
};

}  // namespace Vellum::Music
