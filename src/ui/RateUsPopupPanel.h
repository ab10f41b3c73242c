// The rating prompt: confirm opens the store page and never asks again; the close button keeps the
// "do not show again" check box under RATE_US_POPUP_DISABLE.
#pragma once

#include <string>

#include "engine/runtime/Object.h"
#include "engine/ui/Toggle.h"
#include "ui/SimplePopupPanel.h"

class RateUsPopupPanel : public SimplePopupPanel {
public:
    engine::Ref<engine::Button> buttonConfirm;
    engine::Ref<engine::Toggle> toggle;
    std::string storePageUrl;  // authored setting

    void Start() override;
    void OnDestroy() override;
    void ButtonCloseAction() override;
};
