// Runs a redraw each time the current language changes, from Follow until Stop (or its own end): for
// labels that compose their texts or take them from a table of their own, and for components that
// fetch their localized texts again (LocalizedText). A member of the component whose labels it redraws;
// the redraw reaches the component through a handle, so a component already destroyed is never called.
//   follower_.Follow([self = engine::Ref<Card>(this)] { if (Card* c = self.Get()) c->DrawName(); });
#pragma once

#include <functional>

#include "engine/text/LocalizationTable.h"

class LanguageFollower {
public:
    LanguageFollower() = default;
    LanguageFollower(const LanguageFollower&) = delete;
    LanguageFollower& operator=(const LanguageFollower&) = delete;
    ~LanguageFollower();

    // Replaces any earlier redraw.
    void Follow(std::function<void()> redraw);
    void Stop();
    bool following() const { return listener_ != 0; }

private:
    engine::LocalizationTable::ListenerId listener_ = 0;
};
