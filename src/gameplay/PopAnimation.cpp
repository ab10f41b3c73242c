#include "gameplay/PopAnimation.h"

#include "engine/tween/Ease.h"

void PopAnimation::Start(double nowSeconds, float fromScale) {
    startSeconds_ = nowSeconds;
    fromScale_ = fromScale;
    running_ = true;
}

float PopAnimation::Evaluate(float fromScale, float elapsedSeconds) {
    float from = fromScale;
    float stepStart = 0;
    for (const Step& step : STEPS) {
        if (elapsedSeconds < stepStart + step.seconds) {
            const float t = elapsedSeconds <= stepStart ? 0.0f : (elapsedSeconds - stepStart) / step.seconds;
            return engine::Lerp(from, step.scale, engine::tween::Evaluate(engine::tween::Ease::OutQuad, t));
        }
        from = step.scale;
        stepStart += step.seconds;
    }
    return STEPS.back().scale;
}

float PopAnimation::ScaleAt(double nowSeconds) {
    const float elapsed = static_cast<float>(nowSeconds - startSeconds_);
    if (elapsed >= TOTAL_SECONDS) running_ = false;
    return Evaluate(fromScale_, elapsed);
}

engine::Vector3 PopAnimation::ScaleVector(double nowSeconds) {
    const float s = ScaleAt(nowSeconds);
    return {s, s, 1};
}
