// A health or mana bar: an image filled from the left. At the start it takes its fill colour and shows
// value / 100; every frame the shown fill moves toward value / 100 by at most lerpTimeScale per second
// (100 is a full bar).
#pragma once

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {
class Image;
}

class StatsBar : public engine::Component {
public:
    // Authored.
    Quillon::SO::IntReference statsReference;  // health or mana
    engine::Color fillColor = engine::Color::White();
    float lerpTimeScale = 1;  // fill change per second

    // Run time: the fill shown.
    float ratio = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Image* image_ = nullptr;
};
