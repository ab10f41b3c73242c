// Draws a sprite in the world at its object's position: colour (tint and opacity), size in world
// units, sorting order, and a stretched draw mode whose pivot may sit at the top (trails).
#pragma once

#include "engine/render/Sprite.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class SpriteDrawMode { Simple, Stretched };

class SpriteRenderer : public Component {
public:
    SpriteRef sprite;
    Color color = Color::White();
    Vector2 size{1, 1};        // world units
    Vector2 pivot{0.5f, 0.5f};  // (0.5, 1) = top centre: setting the height makes it reach down
    int sortingOrder = 0;
    SpriteDrawMode drawMode = SpriteDrawMode::Simple;
};

}  // namespace engine
