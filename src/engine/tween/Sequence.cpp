/*
 * Passes each building step to the TweenRunner, which keeps the timeline; a Sequence holds nothing
 * but its id, so copies build the same one. Without a runner the steps do nothing and still return
 * the sequence for chaining. The delay and the completion callback go through the Tween handle,
 * since a sequence occupies a tween slot like any other.
 */
#include "engine/tween/Sequence.h"

#include <utility>

#include "engine/tween/TweenRunner.h"

namespace engine::tween {

using Placement = TweenRunner::Placement;

Sequence& Sequence::Append(Tween tween) {
    if (TweenRunner* runner = TweenRunner::Find())
        runner->AddToSequence(id_, Placement::Append, 0, tween.id());
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    if (TweenRunner* runner = TweenRunner::Find()) runner->AddToSequence(id_, Placement::Join, 0, tween.id());
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    if (TweenRunner* runner = TweenRunner::Find())
        runner->AddToSequence(id_, Placement::Insert, atSeconds, tween.id());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenRunner* runner = TweenRunner::Find()) runner->AddInterval(id_, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // A negative time tells the runner to use the current end of the timeline.
    if (TweenRunner* runner = TweenRunner::Find()) runner->AddCallback(id_, -1.0, std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    // Clamped because AddCallback reads a negative time as "at the end": -0.5 becomes 0, the
    // start.
    if (TweenRunner* runner = TweenRunner::Find())
        runner->AddCallback(id_, atSeconds < 0 ? 0.0 : atSeconds, std::move(callback));
    return *this;
}

Sequence& Sequence::SetDelay(float delaySeconds) {
    AsTween().SetDelay(delaySeconds);
    return *this;
}

Sequence& Sequence::OnComplete(std::function<void()> callback) {
    AsTween().OnComplete(std::move(callback));
    return *this;
}

float Sequence::durationSeconds() const {
    TweenRunner* runner = TweenRunner::Find();
    return runner ? static_cast<float>(runner->SequenceDuration(id_)) : 0.0f;
}

Sequence CreateSequence(Ref<Object> target) {
    return Sequence(TweenRunner::Get().AddSequence(std::move(target)));
}

}  // namespace engine::tween
