// An interface picture: sprite, colour, and a horizontal fill amount (0 to 1) for bars.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple, Filled };

class Image : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1;  // used by Filled images, filled from the left
};

}  // namespace engine
