// A panel of the settings played with the keys as well as the pointer: opened with the keys, it puts
// the selection on its first control (drawn, as the keys' selection is); closed however, it gives the
// selection back to the control that opened it, drawn as it was, once its window has gone.
#pragma once

#include "engine/runtime/Object.h"
#include "ui/MainPanel.h"
#include "ui/OpenerSelection.h"

namespace engine {
class Selectable;
}

class KeyboardPanel : public MainPanel {
public:
    // Authored: where the keys start on the panel.
    engine::Ref<engine::Selectable> firstControl;

    void Open() override;
    void Close() override;

private:
    OpenerSelection opener_;
};
