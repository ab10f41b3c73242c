/*
 * Makes tweens and forwards the operations of their handles to the TweenRunner, which holds the
 * state. To and Count wrap the caller's functions in a driver and register it with a duration; the
 * id that comes back becomes the handle. The factories use Get and so need a current runtime,
 * while handle operations use Find and do nothing when there is no runner.
 */
#include "engine/tween/Tween.h"

#include <memory>
#include <utility>

#include "engine/app/Log.h"
#include "engine/tween/TweenDriver.h"
#include "engine/tween/TweenRunner.h"

namespace engine::tween {
namespace {

template <class T>
Tween MakePropertyTween(Ref<Object> target, std::function<T()> getter, std::function<void(T)> setter,
                        T endValue, float durationSeconds) {
    // Drivers call their setter without testing it, so an empty function is refused here; an empty
    // getter is allowed.
    if (!setter) {
        Log::Error("A tween needs a setter to write its value; none was made");
        return {};
    }
    // Only the end value is fixed now. Capture reads the start later and takes the end value when
    // there is no getter, so such a tween holds still at its end.
    auto driver = std::make_unique<detail::PropertyDriver<T>>(std::move(getter), std::move(setter), endValue);
    return Tween(TweenRunner::Get().AddTween(std::move(target), std::move(driver), durationSeconds));
}

}  // namespace

bool Tween::IsActive() const {
    TweenRunner* runner = TweenRunner::Find();
    return runner && runner->IsActive(id_);
}

void Tween::Kill() {
    if (TweenRunner* runner = TweenRunner::Find()) runner->Kill(id_);
}

void Tween::Complete() {
    if (TweenRunner* runner = TweenRunner::Find()) runner->Complete(id_);
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenRunner* runner = TweenRunner::Find()) runner->SetEase(id_, ease);
    return *this;
}

Tween& Tween::SetDelay(float delaySeconds) {
    if (TweenRunner* runner = TweenRunner::Find()) runner->SetDelay(id_, delaySeconds);
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (TweenRunner* runner = TweenRunner::Find()) runner->SetLoops(id_, count, type);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenRunner* runner = TweenRunner::Find()) runner->SetOnComplete(id_, std::move(callback));
    return *this;
}

Tween To(Ref<Object> target, std::function<float()> getter, std::function<void(float)> setter, float endValue,
         float durationSeconds) {
    return MakePropertyTween<float>(std::move(target), std::move(getter), std::move(setter), endValue,
                                    durationSeconds);
}

Tween To(Ref<Object> target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
         Vector3 endValue, float durationSeconds) {
    return MakePropertyTween<Vector3>(std::move(target), std::move(getter), std::move(setter), endValue,
                                      durationSeconds);
}

Tween To(Ref<Object> target, std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
         float durationSeconds) {
    return MakePropertyTween<Color>(std::move(target), std::move(getter), std::move(setter), endValue,
                                    durationSeconds);
}

// Unlike To, both ends are fixed at creation and there is no getter. Steps follow the ease: 0 to
// 100 under the default out-quad shows 75 at half time.
Tween Count(Ref<Object> target, int from, int to, float durationSeconds, std::function<void(int)> setter) {
    if (!setter) {
        Log::Error("A counter tween needs a setter to show its value; none was made");
        return {};
    }
    auto driver = std::make_unique<detail::CounterDriver>(from, to, std::move(setter));
    return Tween(TweenRunner::Get().AddTween(std::move(target), std::move(driver), durationSeconds));
}

// A null target matches nothing and returns 0, so tweens made without a target are not reached
// this way.
int KillTweensOf(const Object* target) {
    TweenRunner* runner = TweenRunner::Find();
    return runner ? runner->KillTweensOf(target) : 0;
}

int ActiveCount() {
    TweenRunner* runner = TweenRunner::Find();
    return runner ? runner->activeCount() : 0;
}

}  // namespace engine::tween
