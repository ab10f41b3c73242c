// Holds the channel that requests special mode and runs a shake test on the accelerometer: a low-pass
// filter follows the acceleration, and a jolt whose squared distance from it reaches the squared
// threshold requests special mode (devices without an accelerometer never move it).
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

class ShakeDetector : public engine::Component {
public:
    std::shared_ptr<Quillon::SO::GameEvent> tryActivateSpecialEvent;
    float accelerometerUpdateInterval = 1.0f / 60.0f;
    float lowPassKernelWidthInSeconds = 1.0f;
    float shakeDetectionThreshold = 1.5f;  // squared at start
    float lowPassFilterFactor = 0;
    engine::Vector3 lowPassValue;
    bool raiseOnShake = true;  // authored: whether a detected shake requests special mode

    void Start() override;
    void Update() override;
    // Requests special mode (the on-screen control and the key call this).
    void RequestSpecial();
};
