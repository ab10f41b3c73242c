// A yes/no question (the quit prompt): the caller fills the texts and wires both buttons.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/PopupPanel.h"

class TwoChoicePopupPanel : public PopupPanel {
public:
    engine::Ref<engine::Text> titleText, contentText;
    engine::Ref<engine::Button> buttonYes, buttonNo;
};
