// The gem-price question of unlocking a track or buying a bundle: the caller fills the texts (the price
// in gemText) and wires both buttons.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/PopupPanel.h"

class UnlockPopupPanel : public PopupPanel {
public:
    engine::Ref<engine::Text> titleText, contentText, gemText;
    engine::Ref<engine::Button> buttonYes, buttonNo;
};
