// A soft glow drawn behind a sprite of the same object: its colour and brightness (2 = resting,
// higher = brighter), and an optional outline. Disabling the component hides the glow.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class GlowEffect : public Component {
public:
    Color glowColor = Color::White();
    float glowBrightness = 2;
    int outlineWidth = 0;  // screen pixels of a solid outline in the glow colour around the sprite; 0 = none
};

}  // namespace engine
