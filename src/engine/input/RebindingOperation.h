// Interactive rebinding: listens for the next key or button press (not excluded), optionally waits a
// little for a better one, then applies it as the binding's override and calls the completion callback.
// Cancel() (or a press of the cancel control) ends it without change. Destroying the operation disposes it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputAction;

class RebindingOperation {
public:
    using Callback = std::function<void(RebindingOperation&)>;
    using ApplyCallback = std::function<void(RebindingOperation&, const std::string& path)>;

    RebindingOperation(InputAction& action, int bindingIndex);
    ~RebindingOperation();
    RebindingOperation(const RebindingOperation&) = delete;
    RebindingOperation& operator=(const RebindingOperation&) = delete;

    RebindingOperation& WithControlsExcluding(std::string path);
    RebindingOperation& WithCancelingThrough(std::string path);
    // After a first match, keep listening this long (game seconds) before completing.
    RebindingOperation& OnMatchWaitForAnother(double seconds);
    RebindingOperation& OnComplete(Callback cb);
    RebindingOperation& OnCancel(Callback cb);
    // Replaces the default application (override of the target binding) with the caller's own.
    RebindingOperation& OnApplyBinding(ApplyCallback cb);

    RebindingOperation& Start();
    void Cancel();

    InputAction& action() const { return *action_; }
    int bindingIndex() const { return bindingIndex_; }
    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool canceled() const { return canceled_; }
    // The control path chosen (empty until a match).
    const std::string& selectedPath() const { return selected_; }

    // Called by InputSystem.
    void OnControl(std::string_view path, bool pressed);
    void OnFrame(double gameTime);

private:
    friend class InputSystem;
    void Complete();
    void Stop();

    InputAction* action_;
    int bindingIndex_;
    std::vector<std::string> excluded_;
    std::string cancelPath_;
    double waitSeconds_ = 0;
    double matchTime_ = -1;
    Callback onComplete_, onCancel_;
    ApplyCallback onApply_;
    std::string selected_;
    bool started_ = false, completed_ = false, canceled_ = false, registered_ = false;
};

}  // namespace engine
