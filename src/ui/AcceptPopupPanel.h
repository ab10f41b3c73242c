// The privacy-policy prompt: confirming keeps ACCEPT_PRIVACY_POLICY = true and closes the popup.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/PopupPanel.h"

class AcceptPopupPanel : public PopupPanel {
public:
    engine::Ref<engine::Text> contentText;
    engine::Ref<engine::Button> buttonConfirm;

    void Start() override;
    virtual void OnDestroy() override;
};
