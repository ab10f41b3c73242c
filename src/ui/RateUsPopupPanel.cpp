#include "ui/RateUsPopupPanel.h"

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"

void RateUsPopupPanel::Start() {
    SimplePopupPanel::Start();
    engine::Ref<RateUsPopupPanel> self(this);
    if (engine::Button* b = buttonConfirm.Get())
        b->onClick.AddListener([self] {
            RateUsPopupPanel* p = self.Get();
            if (!p || p->isClosing()) return;
            engine::Application::OpenURL(p->storePageUrl);
            SaveData::Store().SaveBool(ToKey(PersistIdentifier::RATE_US_POPUP_DISABLE), true);
            p->Close();
        });
}

void RateUsPopupPanel::OnDestroy() {
    SimplePopupPanel::OnDestroy();
    if (engine::Button* b = buttonConfirm.Get()) b->onClick.RemoveAllListeners();
}

void RateUsPopupPanel::ButtonCloseAction() {
    const bool disable = toggle && toggle->isOn();
    engine::Log::Info(disable ? "Don't show rate us popup again." : "show rate us popup again.");
    SaveData::Store().SaveBool(ToKey(PersistIdentifier::RATE_US_POPUP_DISABLE), disable);
}
