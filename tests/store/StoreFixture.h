// The "Menu" scene headless on the title service started in process (real SQLite) with the demo content,
// and the desktop's development store (signing with the service's development receipt key unless told
// otherwise) and rewarded videos, as the game wires them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "RifflineBuildPaths.h"
#include "app/GameSession.h"
#include "backend/BackendAPI.h"
#include "backend/EmbeddedBackend.h"
#include "core/AssetPaths.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/ads/DesktopRewardedVideo.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/store/DevelopmentStore.h"
#include "engine/ui/Text.h"
#include "menu/MenuUIController.h"
#include "menu/TopBarPanel.h"
#include "scenes/Scenes.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/SimplePopupPanel.h"

namespace storetest {

// Each test gets its own fixture object, and with it fresh folders, service, runtime and store.
// Nothing moves by itself: tests act, then step frames through the helpers until the effect is
// visible.
class StoreSceneTest : public ::testing::Test {
protected:
    static constexpr double VIDEO_SECONDS = 2.0;

    void SetUp() override {
        // Skipping leaves SetUp at once, but TearDown still runs, so it has to cope with a session
        // and runtime that were never started.
        if (!std::filesystem::exists(std::filesystem::path(RIFFLINE_BINARY_DIR) / "content" / "catalog.json"))
            GTEST_SKIP() << "the demo content has not been built";
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        engine::Application::SetPaths(data.path(), cache.path());
        SaveData::Open(data.path());
        GameSession::Options options;
        options.contentFolder = std::filesystem::path(RIFFLINE_BINARY_DIR) / "content";
        auto started = session.Start(options);
        ASSERT_TRUE(started) << started.error().message;
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        // Has to come before SetDevice, since the move leaves device null.
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        scenes::RegisterAll();
        scenes::CreateGameManager();
        GameManager::Instance()->GameFirstInit();
        // Fixes the language so that the texts tests compare do not depend on an earlier choice.
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        // Needs the started session, because the key file comes from its embedded backend.
        UseStore(StoreOptions(session.embeddedBackend()->DevelopmentReceiptKeyFile()));
        engine::DesktopRewardedVideo::Options ads;
        ads.seconds = VIDEO_SECONDS;
        videos = std::make_shared<engine::DesktopRewardedVideo>(ads);
        engine::RewardedVideoService::SetCurrent(videos);
    }
    void TearDown() override {
        // The runtime goes first, so that scene objects are gone before the store, the videos, the
        // session and the save data they may use.
        runtime.reset();
        engine::PurchasingService::SetCurrent(nullptr);
        engine::RewardedVideoService::SetCurrent(nullptr);
        session.Stop();
        // The save data is not open when SetUp skipped.
        if (SaveData::IsOpen()) SaveData::Close();
    }

    // The key is a parameter so that a test can sign with another one. The ledger path is the same
    // for each store built within a test and lies in its temporary folder.
    engine::DevelopmentStore::Options StoreOptions(const std::filesystem::path& key) const {
        engine::DevelopmentStore::Options o;
        o.catalogFile = AssetPaths::Root() / "store" / "development-store.json";
        o.signingKeyFile = key;
        o.ledgerFile = data.path() / "development-store" / "ledger.json";
        o.locale = "en_US";
        return o;
    }
    // Can be called again during a test to replace the current store, for example with
    // StoreOptions for a different key.
    void UseStore(const engine::DevelopmentStore::Options& options) {
        store = std::make_shared<engine::DevelopmentStore>(options);
        engine::PurchasingService::SetCurrent(store);
    }

    // Steps frames (1/60 s each) until `done`, giving up after 60 s of the machine's clock.
    bool StepUntil(const std::function<bool()>& done) {
        // Answers from the service take real time, so the limit uses the machine's clock and not
        // the count of stepped frames.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            runtime->Step(platform.BeginFrame());
            std::this_thread::yield();
        }
        return true;
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) runtime->Step(platform.BeginFrame());
    }
    // Adding 0.5 rounds to the nearest frame, so a product just below a whole number loses none:
    // 0.5 s is 30 frames, VIDEO_SECONDS is 120.
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds * 60 + 0.5)); }
    // Waits for the gate to go, then for the gem text to leave "0", so it needs a player whose
    // balance is not zero. The order matters: Gems uses the controller without a null check, and
    // the first wait ensures it exists.
    bool OpenMenu() {
        runtime->LoadSceneNow("Menu");
        return StepUntil([] {
                   auto* c = MenuUIController::Instance();
                   return c &&
                          !engine::SceneManager::ActiveScene()->FindRootObject("GateCanvas")->activeSelf();
               }) &&
               StepUntil([] { return Gems() != "0"; });
    }
    static std::string Gems() { return MenuUIController::Instance()->topBarPanel->gemAmountText->text; }
    // The wallet's gem balance as the service holds it now.
    std::optional<int64_t> ServiceGems() {
        // Stays empty if the call fails or no answer comes in time. Both callbacks set answered,
        // so a failure ends the wait immediately.
        std::optional<int64_t> gems;
        bool answered = false;
        BackendAPI::GetUserInventory(
            [&](const PlayFabResult& r) {
                gems = r.data["VirtualCurrency"]["GM"].get<int64_t>();
                answered = true;
            },
            [&](const PlayFabError&) { answered = true; });
        StepUntil([&] { return answered; });
        return gems;
    }
    // Null when the topmost popup is of another type.
    static SimplePopupPanel* Message() {
        return dynamic_cast<SimplePopupPanel*>(PopupSpawner::Instance()->Topmost());
    }
    void CloseMessage() {
        if (SimplePopupPanel* p = Message()) p->Close();
        // Half a second of frames for the popup to close; they are stepped even when there was no
        // message.
        Step(30);
    }

    // Members are destroyed in reverse order, so the folders outlive everything that keeps files
    // in them, and the platform outlives the runtime.
    testsupport::TempFolder data, cache;
    GameSession session;
    // The frame length must agree with the 60 frames per second that StepSeconds assumes.
    engine::HeadlessPlatform platform{1.0 / 60.0};
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<engine::DevelopmentStore> store;
    std::shared_ptr<engine::DesktopRewardedVideo> videos;
};

}  // namespace storetest
