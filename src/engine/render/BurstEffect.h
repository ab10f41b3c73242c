// A 2D burst of particles with numbered presets (sparks, rings…), played at a world point. The
// desktop renderer draws live bursts; headless runs only record what was played.
#pragma once

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

struct BurstPreset {
    int particleCount = 12;
    float lifetimeSeconds = 0.35f;
    float speed = 3;  // world units per second
    float sizeWorld = 0.12f;
    Color color = Color::White();
};

class BurstEffect : public Component {
public:
    struct Burst {
        int preset;
        Vector2 point;
        double startTime;  // game time
    };

    std::vector<BurstPreset> presets;  // preset n is presets[n - 1]

    // Starts preset `preset` (1-based) at `point`; an unknown preset is ignored.
    void PlayEffect(int preset, Vector2 point);
    const std::vector<Burst>& liveBursts() const { return bursts_; }
    int playedCount() const { return played_; }
    void Update() override;

private:
    std::vector<Burst> bursts_;
    int played_ = 0;
};

}  // namespace engine
