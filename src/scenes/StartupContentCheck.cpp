#include "scenes/StartupContentCheck.h"

#include "engine/app/Log.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "scenes/StartupServices.h"
#include "ui/DownloadPanel.h"
#include "ui/Localization.h"
#include "ui/LocalizedText.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"

namespace scenes {
StartupServices& StartupServices::Get() {
    static StartupServices services;
    return services;
}
}  // namespace scenes

namespace {

void SetCaption(engine::Button* button, WordIDs word) {
    engine::GameObject* label = button->gameObject().FindChild("Label");
    if (!label) return;
    if (auto* localized = label->GetComponent<LocalizedText>()) {
        localized->wordId = word;
        localized->Refresh();
    }
}

bool HasCatalog() {
    return engine::AssetResolver::HasCurrent() &&
           dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current()) != nullptr;
}

}  // namespace

void StartupContentCheck::Begin() {
    offline_ = false;
    failureShown_ = false;
    beginPending_ = true;
}

void StartupContentCheck::OpenAndCheck() {
    const auto& services = scenes::StartupServices::Get();
    if (services.openCatalog) {
        if (auto opened = services.openCatalog(); !opened) {
            engine::Log::Error("The content catalog cannot be opened: " + opened.error().message);
            ShowFailure();
            return;
        }
    }
    CheckDownload();
}

void StartupContentCheck::BeginOffline() {
    offline_ = true;
    const auto& services = scenes::StartupServices::Get();
    if (services.openOfflineCatalog) {
        if (auto opened = services.openOfflineCatalog(); !opened)
            engine::Log::Error("No content on this device to play: " + opened.error().message);
    }
    if (PopupSpawner* spawner = PopupSpawner::Instance()) {
        SimplePopupPanel* popup = spawner->SpawnSimplePopup();
        if (engine::Text* t = popup->titleText.Get()) t->text = Localization::GetText(WordIDs::ALERT);
        if (engine::Text* t = popup->contentText.Get())
            t->text = Localization::GetText(WordIDs::TOOLTIP_PLAYING_OFFLINE);
    }
    GoOn();
}

void StartupContentCheck::CheckDownload() {
    DownloadManager* manager = downloadManager.Get();
    if (!manager || !HasCatalog()) {
        engine::Log::Info("No content catalog to check: going on with what the game has");
        GoOn();
        return;
    }
    waitingForDownload_ = true;
    manager->GetDownloadSize();  // raises downloadCompletedEvent itself when nothing is missing
}

void StartupContentCheck::Update() {
    if (beginPending_) {
        beginPending_ = false;
        OpenAndCheck();
        return;
    }
    if (!waitingForDownload_ || failureShown_) return;
    DownloadManager* manager = downloadManager.Get();
    if (!manager) return;
    if (manager->state() == DownloadManager::State::READY) {
        waitingForDownload_ = false;
    } else if (manager->state() == DownloadManager::State::FAILED) {
        engine::Log::Error("The content download failed");
        ShowFailure();
    }
}

void StartupContentCheck::ShowFailure() {
    waitingForDownload_ = false;
    failureShown_ = true;
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    TwoChoicePopupPanel* popup = spawner->SpawnTwoChoicePopup();
    if (engine::Text* t = popup->titleText.Get()) t->text = Localization::GetText(WordIDs::ERROR);
    if (engine::Text* t = popup->contentText.Get())
        t->text = Localization::GetText(WordIDs::TOOLTIP_SERVICE_UNREACHABLE);
    engine::Ref<StartupContentCheck> self(this);
    engine::Ref<TwoChoicePopupPanel> ref(popup);
    if (engine::Button* yes = popup->buttonYes.Get()) {
        SetCaption(yes, WordIDs::RETRY);
        yes->onClick.AddListener([self, ref] {
            if (TwoChoicePopupPanel* p = ref.Get(); p && !p->isClosing()) p->Close();
            StartupContentCheck* check = self.Get();
            if (!check) return;
            if (DownloadManager* m = check->downloadManager.Get())
                if (DownloadPanel* panel = m->downloadPanel.Get()) panel->Close();
            check->Begin();
        });
    }
    if (engine::Button* no = popup->buttonNo.Get()) {
        const auto& services = scenes::StartupServices::Get();
        no->gameObject().SetActive(services.offlineAvailable && services.offlineAvailable());
        SetCaption(no, WordIDs::PLAY_OFFLINE);
        no->onClick.AddListener([self, ref] {
            if (TwoChoicePopupPanel* p = ref.Get(); p && !p->isClosing()) p->Close();
            StartupContentCheck* check = self.Get();
            if (!check) return;
            if (DownloadManager* m = check->downloadManager.Get())
                if (DownloadPanel* panel = m->downloadPanel.Get()) panel->Close();
            check->BeginOffline();
        });
    }
}

void StartupContentCheck::GoOn() {
    waitingForDownload_ = false;
    if (downloadCompletedEvent) downloadCompletedEvent->Raise();
}
