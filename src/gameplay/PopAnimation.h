// The pop that the streak, multiplier and comment texts play when they change: the rectangle's scale
// runs to 1.5 in 0.05 s, to 0.8 in the next 0.1 s and back to 1 in the last 0.05 s, each step eased
// out-quad from where the previous one ended. Evaluated from the frame clock in the owner's LateUpdate,
// so a hit starts no tween object and allocates nothing:
//   pop_.Start(Time::timeAsDouble(), rect->localScale().x);   // on the hit
//   if (pop_.IsRunning()) rect->SetLocalScale(pop_.ScaleVector(Time::timeAsDouble()));
#pragma once

#include <array>

#include "engine/runtime/Math.h"

class PopAnimation {
public:
    struct Step {
        float scale;
        float seconds;
    };
    static constexpr std::array<Step, 3> STEPS{{{1.5f, 0.05f}, {0.8f, 0.1f}, {1.0f, 0.05f}}};
    static constexpr float TOTAL_SECONDS = 0.05f + 0.1f + 0.05f;

    // Starts a new pop at game time `nowSeconds` from the scale the text has now.
    void Start(double nowSeconds, float fromScale);
    bool IsRunning() const { return running_; }
    // The scale at `nowSeconds`; the pop ends (IsRunning false) once its last step is reached.
    float ScaleAt(double nowSeconds);
    // (s, s, 1) for ScaleAt.
    engine::Vector3 ScaleVector(double nowSeconds);
    // The scale `elapsedSeconds` into a pop that started at `fromScale`.
    static float Evaluate(float fromScale, float elapsedSeconds);

private:
    double startSeconds_ = 0;
    float fromScale_ = 1;
    bool running_ = false;
};
