// One playable track: an authored, read-only record that carries its chart as JSON text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/catalog/TextAsset.h"
#include "engine/render/Sprite.h"
#include "records/World.h"

class Track {
public:
    engine::SpriteRef artworkSprite;
    std::shared_ptr<const engine::TextAsset> trackDataText;  // the chart
    std::shared_ptr<const World> world;
    std::string identifier;  // lower-case words joined by underscores
    std::string title;
    std::string artist;
    int32_t level = 0;
    int32_t difficulty = 0;  // 6 or less plays with the bigger tiles
    std::string description;
    std::string link;
    bool isDebug = false;
};
