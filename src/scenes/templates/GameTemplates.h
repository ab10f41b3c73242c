// The object templates of the "Game" scene: the normal and bigger short and long tiles and the trail
// marker of long notes. Registered once by name ("Tile", "TileLong", "TileDouble", "TileDoubleLong",
// "TileTrailMarker"); the pool builds instances from them.
#pragma once

#include "engine/runtime/Template.h"
#include "kit/GameLayout.h"

namespace scenes {

struct GameTemplates {
    engine::TemplateRef tile, tileLong, tileDouble, tileDoubleLong, tileLongMarker;

    // Registers the templates with the shipped layout on first use.
    static const GameTemplates& Get();
    static GameTemplates Register(const GameLayout& layout);
};

}  // namespace scenes
