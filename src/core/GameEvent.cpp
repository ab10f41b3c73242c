#include "core/GameEvent.h"

#include <algorithm>

#include "core/GameEventListener.h"

namespace Quillon::SO {

void GameEvent::RegisterListerner(GameEventListener* listener) { listeners_.push_back(listener); }

void GameEvent::UnregisterListener(GameEventListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it != listeners_.end()) listeners_.erase(it);
}

void GameEvent::Raise() {
    // Indexing into the live list: entries below i are untouched when a response unregisters itself.
    for (int i = static_cast<int>(listeners_.size()) - 1; i >= 0; --i) {
        if (i >= static_cast<int>(listeners_.size())) continue;
        listeners_[static_cast<size_t>(i)]->RaiseEvent();
    }
}

}  // namespace Quillon::SO
