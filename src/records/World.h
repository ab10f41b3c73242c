// One world (a metal sub-genre grouping tracks): an authored, read-only record.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/Sprite.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Template.h"

class World {
public:
    engine::SpriteRef backgroundSprite;
    engine::SpriteRef iconSprite;
    std::string worldId;           // "free", "debug", "power_metal", …
    std::string worldDisplayName;  // authoring name; the player sees the text "WORLD_" + upper-cased id
    int32_t order = 0;
    bool isDebug = false;
    bool showRibbon = false;
    std::string ribbonText;
    engine::Color ribbonColor;
    engine::TemplateRef backgroundBokehTemplate;  // created behind the playfield with full effects
};
