#include "ui/SimplePopupPanel.h"

void SimplePopupPanel::Start() {
    PopupPanel::Start();
    engine::Ref<SimplePopupPanel> self(this);
    if (engine::Button* b = buttonClose.Get())
        b->onClick.AddListener([self] {
            if (SimplePopupPanel* p = self.Get(); p && !p->isClosing()) {
                p->ButtonCloseAction();
                p->Close();
            }
        });
}

void SimplePopupPanel::OnDestroy() {
    if (engine::Button* b = buttonClose.Get()) b->onClick.RemoveAllListeners();
}
