// Makes sure the content packs are on the device before the menu opens. GetDownloadSize asks the
// content catalog how many bytes of the labelled content are not cached yet: none, and
// downloadCompletedEvent is raised at once; some, and a popup asks the player's consent, whose button
// opens the progress panel and starts the download. When the download has finished the panel shows
// the completed text for 2 s, closes, and the event is raised. A failed download leaves the panel at
// its last text and raises nothing (the catalog and the providers log why).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "engine/catalog/CatalogHandle.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "ui/DownloadPanel.h"
#include "ui/DownloadPopupPanel.h"

namespace engine {
class ContentCatalog;
}

class DownloadManager : public engine::Component {
public:
    enum class State { IDLE, ASKING, DOWNLOADING, COMPLETED, READY, FAILED };

    // Authored.
    engine::Ref<DownloadPanel> downloadPanel;
    std::vector<std::string> assetLabels;  // the download covers everything carrying any of them
    std::shared_ptr<Quillon::SO::GameEvent> downloadCompletedEvent;
    // The catalog (borrowed); null: the current asset resolver, when it is a catalog.
    engine::ContentCatalog* catalog = nullptr;
    // Spawns the consent popup; unset: the scene's PopupSpawner, or without one a plain popup (text and
    // button) under this object.
    std::function<DownloadPopupPanel*()> spawnPopup;

    static constexpr float COMPLETED_TEXT_SECONDS = 2;

    // Starts the check; run once during start-up, after sign-in and before the menu opens.
    void GetDownloadSize();
    // Starts the download routine (the popup's button runs it).
    void DownloadDependencies();

    State state() const { return state_; }
    // The popup while it asks, else null.
    DownloadPopupPanel* popup() const { return popup_.Get(); }

    void OnDestroy() override;

private:
    engine::ContentCatalog* Catalog() const;
    DownloadPopupPanel* SpawnPlainPopup();
    void OnPopupPressed(int64_t downloadSizeBytes);
    void OnTrackDatabaseDownloaded(const engine::CatalogHandle& handle);
    engine::Routine FollowProgress();
    engine::Routine FinishDownload();

    State state_ = State::IDLE;
    engine::Ref<DownloadPopupPanel> popup_;
    engine::CatalogHandle operation_;
};
