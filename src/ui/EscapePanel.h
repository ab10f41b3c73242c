// A panel gathering the ways out of the current screen: it opens the settings screen and toggles the
// quit prompt.
#pragma once

#include "engine/runtime/Object.h"
#include "ui/MainPanel.h"

class TwoChoicePopupPanel;

class EscapePanel : public MainPanel {
public:
    engine::Ref<MainPanel> settingPanel;
    engine::Ref<MainPanel> keyBindingPanel;           // authored; no operation here uses it
    engine::Ref<TwoChoicePopupPanel> twoChoicePopup;  // run time: the quit prompt while it exists

    // Opens the settings screen.
    void OpenAdapt();
    void ShowQuitPopup();
};
