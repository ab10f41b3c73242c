// Builds the practice screen on its own canvas over the menu (PracticePanel), and the button of the
// track detail that opens it for the selected track.
//   PracticeScreen::Build();                                  // in the menu scene's builder
//   PracticeScreen::OpenButton(parent, style, [&] { return detail->selectedTrack; });
#pragma once

#include <functional>
#include <memory>

#include "kit/HudLayout.h"

class PracticePanel;
class Track;

namespace engine {
class Button;
class GameObject;
}  // namespace engine

struct PracticeScreen {
    static constexpr int SORTING_ORDER = 14;  // over the menu's screens, under the settings and popups
    static constexpr int STRIP_BARS = 96;
    static PracticePanel* Build();
    // A button that opens the practice screen for the track `shown` answers (nothing without one).
    static engine::Button* OpenButton(engine::GameObject* parent, const scenes::HudElement& style,
                                      std::function<std::shared_ptr<const Track>()> shown);
};
