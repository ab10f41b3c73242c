#include "ui/GradeBadge.h"

#include "engine/ui/Image.h"

void GradeBadge::Show(engine::Image* badge, const std::vector<engine::SpriteRef>& sprites, int grade) {
    if (!badge || grade < 0) return Hide(badge);
    if (static_cast<size_t>(grade) < sprites.size() && sprites[grade]) {
        badge->sprite = sprites[grade];
        badge->color = engine::Color::White();
    } else {
        badge->color.a = 1;
    }
}

void GradeBadge::Hide(engine::Image* badge) {
    if (badge) badge->color.a = 0;
}
