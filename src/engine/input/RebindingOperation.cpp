/*
 * Runs one interactive rebind as a small state machine: configured, started, then either completed
 * or canceled. Start registers the operation with InputSystem, control presses arrive through
 * OnControl, and OnFrame ends the optional waiting time. Both endings unregister first and call
 * back last. The flags make an operation single-use, so a finished one cannot be started again.
 */
#include "engine/input/RebindingOperation.h"

#include "engine/input/InputAction.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/Runtime.h"

namespace engine {

RebindingOperation::RebindingOperation(InputAction& action, int bindingIndex)
    : action_(&action), bindingIndex_(bindingIndex) {}

RebindingOperation::~RebindingOperation() {
    Stop();
}

RebindingOperation& RebindingOperation::WithControlsExcluding(std::string path) {
    excluded_.push_back(std::move(path));
    return *this;
}

RebindingOperation& RebindingOperation::WithCancelingThrough(std::string path) {
    cancelPath_ = std::move(path);
    return *this;
}

RebindingOperation& RebindingOperation::OnMatchWaitForAnother(double seconds) {
    waitSeconds_ = seconds;
    return *this;
}

RebindingOperation& RebindingOperation::OnComplete(Callback cb) {
    onComplete_ = std::move(cb);
    return *this;
}

RebindingOperation& RebindingOperation::OnCancel(Callback cb) {
    onCancel_ = std::move(cb);
    return *this;
}

RebindingOperation& RebindingOperation::OnApplyBinding(ApplyCallback cb) {
    onApply_ = std::move(cb);
    return *this;
}

RebindingOperation& RebindingOperation::Start() {
    if (started_ || completed_ || canceled_) return *this;
    started_ = true;
    // Without a current Runtime the operation still counts as started but is not registered, so
    // there is nothing for Stop to undo.
    if (Runtime::HasCurrent()) {
        InputSystem::Get().Register(this);
        registered_ = true;
    }
    return *this;
}

void RebindingOperation::Stop() {
    if (!registered_) return;
    // Cleared before unregistering, so the destructor's Stop does nothing after Complete or Cancel
    // has already run it.
    registered_ = false;
    if (Runtime::HasCurrent())
        if (auto* system = Runtime::Current().FindService<InputSystem>()) system->Unregister(this);
}

void RebindingOperation::Cancel() {
    if (!started_ || completed_ || canceled_) return;
    // The flag is set before the callback, so a Cancel or OnControl made from inside it returns at
    // once.
    canceled_ = true;
    Stop();
    if (onCancel_) onCancel_(*this);  // may destroy this operation
}

void RebindingOperation::OnControl(std::string_view path, bool pressed) {
    if (!pressed || !started_ || completed_ || canceled_) return;
    // The cancel control is tested before the exclusions, so it cancels even when an excluded path
    // also covers it.
    if (!cancelPath_.empty() && InputControlPath::Matches(cancelPath_, path)) {
        Cancel();
        return;
    }
    for (const auto& excluded : excluded_)
        if (InputControlPath::Matches(excluded, path)) return;
    // While waiting, a later match replaces the earlier one and restarts the wait below.
    selected_ = std::string(path);
    if (waitSeconds_ <= 0) {
        Complete();
        return;
    }
    matchTime_ = Runtime::HasCurrent() ? Runtime::Current().time() : 0;
}

void RebindingOperation::OnFrame(double gameTime) {
    // A negative matchTime_ means no control has matched yet, so there is no wait to measure.
    if (!started_ || completed_ || canceled_ || matchTime_ < 0) return;
    if (gameTime - matchTime_ >= waitSeconds_) Complete();
}

void RebindingOperation::Complete() {
    completed_ = true;
    Stop();
    // The apply callback must leave the operation alive, because onComplete_ is read after it
    // returns.
    if (onApply_) {
        onApply_(*this, selected_);
    } else {
        action_->ApplyBindingOverride(bindingIndex_, selected_);
    }
    if (onComplete_) onComplete_(*this);  // may destroy this operation
}

}  // namespace engine
