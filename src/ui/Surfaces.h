// Recipes of the painted surfaces in the style's colours, for any screen's builder or component: a
// framed plate for panels and popups, a world's textured card, a forged button face. Give the result to
// an image: `image->sprite = Surfaces::Plate(size, base, accent)`.
#pragma once

#include <string_view>

#include "engine/render/Sprite.h"
#include "engine/runtime/Math.h"

class Surfaces {
public:
    // A framed iron plate of `size` (interface units): `base` metal, an `accent` line inside the border.
    static engine::SpriteRef Plate(engine::Vector2 size, engine::Color base, engine::Color accent,
                                   int border);
    // A world's card: the plate with the world's texture and accent from the style.
    static engine::SpriteRef WorldCard(std::string_view worldId, engine::Vector2 size, engine::Color base,
                                       int border);
    // A neutral forged face for a button; the button's colour tints it.
    static engine::SpriteRef ButtonFace(engine::Vector2 size);
};
