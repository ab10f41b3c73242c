// Tweens: animate a value of a scene object from its current value to an end value over a duration
// on the frame clock, with an ease (out-quad unless told otherwise), a delay, loops and a callback:
//   tween::To(this, [this] { return alpha; }, [this](float a) { alpha = a; }, 0.0f, 0.3f)
//       .SetEase(tween::Ease::Linear).OnComplete([this] { Hide(); });
// Tweens advance once per frame after the updates, starting in the frame after their creation. The
// start value is read when the tween starts (after its delay). A tween dies silently (no callback)
// when its target is destroyed; a null target means the tween lives until it ends or is killed.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "engine/tween/Ease.h"

namespace engine::tween {

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // odd loops run back from the end value to the start value
};

namespace detail {
// Names one slot of the tween runner; the generation tells a recycled slot from the one first named.
struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;
};
}  // namespace detail

// A handle to a running tween (or sequence). Copies name the same tween; a handle reads inactive once
// its tween completed or was killed, and every operation on an inactive handle does nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(detail::TweenId id) : id_(id) {}

    bool IsActive() const;
    // Stops the tween where it is, without its callback.
    void Kill();
    // Jumps to the end value (the final loop's end) and runs the callback, this instant.
    void Complete();

    Tween& SetEase(Ease ease);
    // Seconds of game time between the tween's first frame and the start of its motion.
    Tween& SetDelay(float delaySeconds);
    // Runs `count` loops (-1: forever, so the tween never completes on its own).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // Runs once, on the frame the tween reaches its end, after the end value has been set.
    Tween& OnComplete(std::function<void()> callback);

    detail::TweenId id() const { return id_; }

private:
    detail::TweenId id_;
};

// Animates a float (a position coordinate, an alpha, a fill amount, a volume) through its accessors.
Tween To(Ref<Object> target, std::function<float()> getter, std::function<void(float)> setter, float endValue,
         float durationSeconds);
Tween To(Ref<Object> target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
         Vector3 endValue, float durationSeconds);
Tween To(Ref<Object> target, std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
         float durationSeconds);
// Counts an integer from `from` to `to` (a score rolling up); the setter runs only when the shown value
// changes, and last with exactly `to`.
Tween Count(Ref<Object> target, int from, int to, float durationSeconds, std::function<void(int)> setter);

// Kills every tween and sequence whose target is `target` (a pooled object being reused); returns how many.
int KillTweensOf(const Object* target);
// Tweens and sequences currently running (for tests and benchmarks).
int ActiveCount();

}  // namespace engine::tween
