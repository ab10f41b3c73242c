// The content step of the start, between sign-in and the splash: opens the catalog (its packs come from
// the title service, so only after sign-in), then lets DownloadManager ask for and fetch what is not
// cached. A catalog that cannot be read or a download that fails offers to retry and, when something
// playable is on the device, to play offline with it; either way downloadCompletedEvent leads on.
#pragma once

#include <memory>

#include "content/DownloadManager.h"
#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

class StartupContentCheck : public engine::Component {
public:
    // Authored.
    engine::Ref<DownloadManager> downloadManager;
    std::shared_ptr<Quillon::SO::GameEvent> downloadCompletedEvent;

    // The response to the player being signed in. The work runs on the next frame: reading the catalog
    // from the service runs the main-thread queue, which must not happen inside a backend callback.
    void Begin();
    // The response to "play offline" at sign-in.
    void BeginOffline();

    void Update() override;

    bool offline() const { return offline_; }

private:
    void OpenAndCheck();
    void CheckDownload();
    void ShowFailure();
    void GoOn();

    bool beginPending_ = false;
    bool waitingForDownload_ = false;
    bool failureShown_ = false;
    bool offline_ = false;
};
