// Choosing or changing the display name. The fields exist for the naming flow, which fills them (the
// name's input field comes with it); until then it behaves as a simple popup.
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "ui/SimplePopupPanel.h"

class RenamePopupPanel : public SimplePopupPanel {
public:
    engine::Ref<engine::Button> buttonConfirm;
    engine::Ref<engine::GameObject> inputField;  // the single-line input of the new name
    engine::Ref<engine::Text> errorText;
    std::shared_ptr<Quillon::SO::GameEvent> successRenameEvent;  // set on the first-name template only
};
