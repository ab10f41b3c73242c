// An event channel: a component raises it without knowing who reacts; the listeners bound to it in
// the scene run their responses, from the most recently registered to the first.
#pragma once

#include <string>
#include <vector>

namespace Quillon::SO {

class GameEventListener;

class GameEvent {
public:
    explicit GameEvent(std::string name = {}) : name_(std::move(name)) {}

    // Appends without checking for an existing entry (a listener may stand in the list twice).
    void RegisterListerner(GameEventListener* listener);
    // Removes the first entry equal to `listener`; nothing when there is none.
    void UnregisterListener(GameEventListener* listener);
    // Invokes every listener's response from the last entry down to the first. The list is read
    // afresh at each step, so a response may unregister its own listener or register new ones.
    void Raise();

    const std::vector<GameEventListener*>& listeners() const { return listeners_; }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::vector<GameEventListener*> listeners_;
};

}  // namespace Quillon::SO
