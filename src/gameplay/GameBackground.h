// The world's background picture behind the playfield: at the start it shows the selected track's
// world's background (when the world has one), and on the tall notched phone shapes (2436 × 1125,
// 2688 × 1242 and near them) it is scaled by 1.4 to fill the screen.
#pragma once

#include "engine/runtime/Component.h"

namespace engine {
class SpriteRenderer;
}

class GameBackground : public engine::Component {
public:
    static constexpr float NOTCH_SCALE = 1.4f;

    // Authored.
    engine::SpriteRenderer* spriteView = nullptr;  // found on the object when not authored

    void Awake() override;
    void Start() override;
    // True for a width ÷ height ratio that gets the bigger scale.
    static bool NeedsNotchScale(float ratio);
};
