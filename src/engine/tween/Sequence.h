// Sequences: tweens and callbacks laid out on one timeline that runs as a single tween:
//   tween::CreateSequence(this).Append(fadeIn).AppendInterval(1.0f).Append(fadeOut)
//       .AppendCallback([this] { Release(); });
// Build a sequence in the frame it is created: once it has started it no longer accepts items.
// Configure a tween (ease, delay, loops) before adding it; a tween that belongs to a sequence is run by it.
#pragma once

#include <functional>

#include "engine/runtime/Object.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

class Sequence {
public:
    Sequence() = default;
    explicit Sequence(detail::TweenId id) : id_(id) {}

    bool IsActive() const { return AsTween().IsActive(); }
    // Stops the sequence and everything in it, without callbacks.
    void Kill() { AsTween().Kill(); }
    // Runs the rest of the timeline this instant: every tween ends on its end value, every callback runs.
    void Complete() { AsTween().Complete(); }

    // Places the tween after everything added so far.
    Sequence& Append(Tween tween);
    // Places the tween at the start of the last tween that was appended, joined or inserted.
    Sequence& Join(Tween tween);
    // Places the tween at `atSeconds` from the sequence's start; the sequence grows to hold it.
    Sequence& Insert(float atSeconds, Tween tween);
    // Adds a gap after everything added so far.
    Sequence& AppendInterval(float seconds);
    // Runs the callback once the timeline reaches everything added so far.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);

    // Seconds of game time between the sequence's first frame and the start of its timeline.
    Sequence& SetDelay(float delaySeconds);
    // Runs once, after the last item of the timeline.
    Sequence& OnComplete(std::function<void()> callback);

    // Length of the timeline so far, without the delay.
    float durationSeconds() const;
    // A sequence is a tween: it can be appended to another sequence or kept as a Tween handle.
    operator Tween() const { return AsTween(); }
    Tween AsTween() const { return Tween(id_); }

private:
    detail::TweenId id_;
};

// Starts an empty sequence that dies with `target` (null: lives until it ends or is killed).
Sequence CreateSequence(Ref<Object> target = nullptr);

}  // namespace engine::tween
