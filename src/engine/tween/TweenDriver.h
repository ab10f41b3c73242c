// What a tween animates: reads the start value when the tween starts and writes interpolated values.
// Internal to the tween runner; one driver is made per tween at creation, never per frame.
#pragma once

#include <cmath>
#include <functional>
#include <utility>

#include "engine/runtime/Math.h"

namespace engine::tween::detail {

class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // Reads the start value (the tween starts after its delay).
    virtual void Capture() = 0;
    // Writes the value at eased fraction `t` (may leave [0, 1] for overshooting eases).
    virtual void Apply(float t) = 0;
    // Writes exactly the start value or the end value.
    virtual void ApplyExact(bool atStart) = 0;
};

inline float Interpolate(float a, float b, float t) {
    return Lerp(a, b, t);
}
inline Vector3 Interpolate(Vector3 a, Vector3 b, float t) {
    return Lerp(a, b, t);
}
inline Color Interpolate(Color a, Color b, float t) {
    return Lerp(a, b, t);
}

template <class T>
class PropertyDriver final : public TweenDriver {
public:
    PropertyDriver(std::function<T()> getter, std::function<void(T)> setter, T endValue)
        : getter_(std::move(getter)), setter_(std::move(setter)), to_(endValue) {}
    void Capture() override { from_ = getter_ ? getter_() : to_; }
    void Apply(float t) override { setter_(Interpolate(from_, to_, t)); }
    void ApplyExact(bool atStart) override { setter_(atStart ? from_ : to_); }

private:
    std::function<T()> getter_;
    std::function<void(T)> setter_;
    T from_{};
    T to_;
};

class CounterDriver final : public TweenDriver {
public:
    CounterDriver(int from, int to, std::function<void(int)> setter)
        : setter_(std::move(setter)), from_(from), to_(to) {}
    void Capture() override {}
    void Apply(float t) override {
        Show(from_ + static_cast<int>(std::lround(static_cast<double>(to_ - from_) * t)));
    }
    void ApplyExact(bool atStart) override { Show(atStart ? from_ : to_); }

private:
    // A counter drives a text: unchanged values are not written again.
    void Show(int value) {
        if (shown_ && value == last_) return;
        shown_ = true;
        last_ = value;
        setter_(value);
    }
    std::function<void(int)> setter_;
    int from_;
    int to_;
    int last_ = 0;
    bool shown_ = false;
};

}  // namespace engine::tween::detail
