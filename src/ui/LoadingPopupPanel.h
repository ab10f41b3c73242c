// The waiting popup (sign-in, a backend call in progress): a text and no buttons; it closes silently.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"
#include "ui/PopupPanel.h"

class LoadingPopupPanel : public PopupPanel {
public:
    engine::Ref<engine::Text> contentText;  // authored

    void Close() override;
};
