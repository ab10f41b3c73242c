// The menu's quiet life: a few embers rising slowly from the bottom of the screen, swaying and fading,
// over the screens but under every popup. Each ember is a small image child of this object's rectangle
// (the reference canvas); they are made once and reused, so a frame allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Image;
}

class EmberDrift : public engine::Component {
public:
    // Authored.
    int emberCount = 24;
    engine::Color color{1.0f, 0.42f, 0.1f, 0.5f};  // the brightest an ember gets
    float riseSeconds = 9;                         // bottom to top, on average
    engine::Vector2 area{1920, 1080};              // interface units the embers drift through
    uint32_t seed = 7;

    void Start() override;
    void Update() override;

private:
    struct Ember {
        engine::Ref<engine::Image> image;
        float x = 0, y = 0, speed = 0, sway = 0, phase = 0, size = 4, brightness = 1;
    };
    float Random();
    void Respawn(Ember& ember, bool anywhere);
    std::vector<Ember> embers_;
    uint32_t state_ = 1;
    float clock_ = 0;
};
