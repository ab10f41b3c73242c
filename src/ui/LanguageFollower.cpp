#include "ui/LanguageFollower.h"

#include <utility>

#include "ui/Localization.h"

LanguageFollower::~LanguageFollower() {
    Stop();
}

void LanguageFollower::Follow(std::function<void()> redraw) {
    Stop();
    listener_ = Localization::Table().AddLanguageListener(std::move(redraw));
}

void LanguageFollower::Stop() {
    if (listener_ == 0) return;
    Localization::Table().RemoveLanguageListener(listener_);
    listener_ = 0;
}
