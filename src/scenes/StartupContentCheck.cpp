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
#include "ui/ServiceUnreachablePopup.h"
#include "ui/SimplePopupPanel.h"
#include "ui/TwoChoicePopupPanel.h"

namespace scenes {
StartupServices& StartupServices::Get() {
    static StartupServices services;
    return services;
}
}  // namespace scenes

namespace {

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
    engine::Ref<StartupContentCheck> self(this);
    // Either choice first closes a download panel left open by the failed attempt.
    auto closeDownloadPanel = [](StartupContentCheck* check) {
        if (DownloadManager* m = check->downloadManager.Get())
            if (DownloadPanel* panel = m->downloadPanel.Get()) panel->Close();
    };
    std::function<void()> offline;
    const auto& services = scenes::StartupServices::Get();
    if (services.offlineAvailable && services.offlineAvailable()) {
        offline = [self, closeDownloadPanel] {
            if (StartupContentCheck* check = self.Get()) {
                closeDownloadPanel(check);
                check->BeginOffline();
            }
        };
    }
    ServiceUnreachablePopup::Show(
        [self, closeDownloadPanel] {
            if (StartupContentCheck* check = self.Get()) {
                closeDownloadPanel(check);
                check->Begin();
            }
        },
        std::move(offline));
}

void StartupContentCheck::GoOn() {
    waitingForDownload_ = false;
    if (downloadCompletedEvent) downloadCompletedEvent->Raise();
}
