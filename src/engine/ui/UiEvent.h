// A list of callbacks an interface control raises (a button's click, a slider's new value). Listeners
// are added by the scene's authoring code and run on the main thread, in the order added.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
public:
    void AddListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(Args... args) const {
        // A listener may add listeners; only the ones present when the event was raised run.
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) listeners_[i](args...);
    }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};

}  // namespace engine
