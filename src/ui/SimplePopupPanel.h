// A message with a title and one close button: every message, error and confirmation. The close button
// runs ButtonCloseAction (a hook for subclasses) and then Close.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/PopupPanel.h"

class SimplePopupPanel : public PopupPanel {
public:
    // Authored.
    engine::Ref<engine::Text> titleText, contentText;
    engine::Ref<engine::Button> buttonClose;

    void Start() override;
    void OnDestroy() override;
    virtual void ButtonCloseAction() {}
};
