// Draws a grade on a badge image: the grade's picture when one is authored for it, opaque; without a
// picture the badge keeps its authored colour, opaque, behind the grade's letter. No grade: invisible.
#pragma once

#include <vector>

#include "engine/render/Sprite.h"

namespace engine {
class Image;
}

class GradeBadge {
public:
    static void Show(engine::Image* badge, const std::vector<engine::SpriteRef>& sprites, int grade);
    static void Hide(engine::Image* badge);
};
