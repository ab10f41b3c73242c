// The desktop's way out of every screen: Escape closes the topmost popup or, when none is open, toggles
// the quit prompt (a two-choice popup: QUIT / TOOLTIP_QUIT; yes quits the application, no closes it).
// A waiting popup (loading) is not closed by Escape, since a call is still under way; the quit prompt
// opens over it instead, so the player is never trapped. Screens registered with CloseOnEscape are
// closed after the popups and before the prompt.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

class MainPanel;
class TwoChoicePopupPanel;

class EscapeQuit : public engine::Component {
public:
    engine::Ref<TwoChoicePopupPanel> twoChoicePopup;  // run time: the quit prompt while it exists

    void Update() override;
    // Opens the quit prompt, or closes it when it is open.
    void ShowQuitPopup();
    // A screen over the scene (the settings, its sub-screens) that Escape closes, when it is open and no
    // popup is, before it asks to quit; the newest registered open one first. Kept while it exists.
    static void CloseOnEscape(MainPanel* panel);
};
