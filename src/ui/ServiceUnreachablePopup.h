// The popup shown when the title service cannot be reached at the start of the game: "Retry", and
// "Play offline" when there is something on the device to play. Sign-in and the content check both
// show it; each says what retrying and playing offline mean for it.
#pragma once

#include <functional>

#include "ui/WordIDs.h"

namespace engine {
class Button;
}
class TwoChoicePopupPanel;

struct ServiceUnreachablePopup {
    // Spawns the popup over everything. A press closes it, then runs `retry` or `playOffline`; the
    // offline button is hidden when `playOffline` is empty. Null when the scene has no popup spawner.
    static TwoChoicePopupPanel* Show(std::function<void()> retry, std::function<void()> playOffline);
    // Shows `word` on the button's "Label" child, localized or plain.
    static void SetCaption(engine::Button* button, WordIDs word);
};
