#include "ui/AcceptPopupPanel.h"

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"

void AcceptPopupPanel::Start() {
    PopupPanel::Start();
    engine::Ref<AcceptPopupPanel> self(this);
    if (engine::Button* b = buttonConfirm.Get())
        b->onClick.AddListener([self] {
            AcceptPopupPanel* p = self.Get();
            if (!p || p->isClosing()) return;
            SaveData::Store().SaveBool(ToKey(PersistIdentifier::ACCEPT_PRIVACY_POLICY), true);
            p->Close();
        });
}

void AcceptPopupPanel::OnDestroy() {
    if (engine::Button* b = buttonConfirm.Get()) b->onClick.RemoveAllListeners();
}
