// A quit button with the quit prompt. The button is hidden when it starts (phones leave through the
// system; the desktop leaves through Escape and the escape panel).
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"

class TwoChoicePopupPanel;

class SimpleQuit : public engine::Component {
public:
    engine::Ref<engine::Button> quitButton;
    bool listenKeyboard = false;                      // authored; no behaviour reads it
    engine::Ref<TwoChoicePopupPanel> twoChoicePopup;  // run time

    void Start() override;
    void HideButton();
    void ShowQuitPopup();
};
