#include "content/DownloadManager.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/app/Log.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/PopupSpawner.h"

engine::ContentCatalog* DownloadManager::Catalog() const {
    if (catalog) return catalog;
    return engine::AssetResolver::HasCurrent() ? dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current())
                                               : nullptr;
}

void DownloadManager::GetDownloadSize() {
    engine::ContentCatalog* source = Catalog();
    if (!source || !source->isInitialized()) {
        engine::Log::Error("Cannot get track database size");
        return;
    }
    const int64_t size = source->GetDownloadSize(assetLabels);
    engine::Log::Info("Size: " + std::to_string(size));
    if (size != 0) {
        DownloadPopupPanel* popup = spawnPopup                 ? spawnPopup()
                                    : PopupSpawner::Instance() ? PopupSpawner::Instance()->SpawnDownloadPopup()
                                                               : SpawnPlainPopup();
        if (!popup) {
            engine::Log::Error("DownloadManager: no download popup to ask with");
            return;
        }
        popup_ = popup;
        state_ = State::ASKING;
        popup->SetDownloadSize(size);
        if (popup->buttonClose) {
            engine::Ref<DownloadManager> self(this);
            popup->buttonClose->onClick.AddListener([self, size] {
                if (self) self->OnPopupPressed(size);
            });
        }
    } else {
        state_ = State::READY;
        if (downloadCompletedEvent) downloadCompletedEvent->Raise();
    }
}

DownloadPopupPanel* DownloadManager::SpawnPlainPopup() {
    engine::AuthoringScope scope;
    engine::GameObject* root = engine::GameObject::Create("DownloadPopup", &gameObject());
    root->ReplaceTransform<engine::RectTransform>();
    auto* popup = root->AddComponent<DownloadPopupPanel>();
    engine::GameObject* text = engine::GameObject::Create("ContentText", root);
    text->ReplaceTransform<engine::RectTransform>();
    popup->contentText = text->AddComponent<engine::Text>();
    engine::GameObject* button = engine::GameObject::Create("ButtonClose", root);
    button->ReplaceTransform<engine::RectTransform>();
    popup->buttonClose = button->AddComponent<engine::Button>();
    return popup;
}

void DownloadManager::OnPopupPressed(int64_t downloadSizeBytes) {
    if (state_ != State::ASKING) return;  // a second press of a popup on its way out
    if (downloadPanel) {
        downloadPanel->Open();
        // The panel counts in 32 bits; content is expected to stay below 2 GB.
        const int64_t capped = std::min<int64_t>(downloadSizeBytes, std::numeric_limits<int32_t>::max());
        downloadPanel->SetDownloadSize(static_cast<int32_t>(capped));
    }
    DownloadDependencies();
    if (popup_) popup_->Close();
    popup_.Reset();
}

void DownloadManager::DownloadDependencies() {
    if (state_ == State::DOWNLOADING) return;
    state_ = State::DOWNLOADING;
    engine::StartRoutine(this, FollowProgress());
}

engine::Routine DownloadManager::FollowProgress() {
    engine::ContentCatalog* source = Catalog();
    if (!source) {
        engine::Log::Error("DownloadManager: no content catalog to download from");
        state_ = State::FAILED;
        co_return;
    }
    engine::Ref<DownloadManager> self(this);
    operation_ = source->DownloadDependencies(assetLabels, [self](const engine::CatalogHandle& handle) {
        if (self) self->OnTrackDatabaseDownloaded(handle);
    });
    for (;;) {
        if (!operation_.IsValid() || operation_.IsDone()) co_return;
        if (downloadPanel) downloadPanel->SetText(operation_.percentComplete());
        co_await engine::NextFrame{};
    }
}

void DownloadManager::OnTrackDatabaseDownloaded(const engine::CatalogHandle& handle) {
    if (!handle.succeeded()) {
        state_ = State::FAILED;  // the catalog has logged why; the panel stays at its last text
        return;
    }
    operation_.Release();
    state_ = State::COMPLETED;
    engine::StartRoutine(this, FinishDownload());
}

engine::Routine DownloadManager::FinishDownload() {
    if (downloadPanel) downloadPanel->ShowCompletedText();
    co_await engine::WaitForSeconds{COMPLETED_TEXT_SECONDS};
    if (downloadPanel) downloadPanel->Close();
    state_ = State::READY;
    if (downloadCompletedEvent) downloadCompletedEvent->Raise();
}

void DownloadManager::OnDestroy() {
    operation_.Release();
}
