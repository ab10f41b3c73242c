// One headless run of the game as the application wires it (session, start-up hooks, the intro), on
// a data folder that outlives it, stepped until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/GameSession.h"
#include "app/StartupWiring.h"
#include "backend/EmbeddedBackend.h"
#include "backend/PlayFabClient.h"
#include "core/GameManager.h"
#include "core/LoginMethod.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/ContentCatalog.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "scenes/Scenes.h"
#include "server/admin/AdminService.h"
#include "server/api/ServiceContext.h"
#include "support/TempFolder.h"
#include "ui/DownloadPanel.h"
#include "ui/DownloadPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/RenamePopupPanel.h"
#include "ui/SimplePopupPanel.h"
#include "ui/SplashPanel.h"
#include "ui/TwoChoicePopupPanel.h"

namespace startuptest {

// One run of the game on a data folder that outlives it.
struct GameStart {
    explicit GameStart(const std::filesystem::path& folder, std::vector<std::string> backendArgs = {},
                       std::function<void(GameSession&)> beforeIntro = {}) {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        engine::Application::SetPaths(folder / "data", folder / "cache");
        SaveData::Open(folder / "data");
        GameSession::Options options;
        options.signInAtStart = false;
        options.backendArgs = std::move(backendArgs);
        auto startedSession = session.Start(options);
        started = startedSession.ok();
        EXPECT_TRUE(started) << (started ? "" : startedSession.error().message);
        if (beforeIntro) beforeIntro(session);
        wiring = std::make_unique<StartupWiring>(session);
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        scenes::RegisterAll();
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        runtime->LoadSceneNow("Intro");
    }
    ~GameStart() {
        runtime.reset();
        wiring.reset();
        session.Stop();
        SaveData::Close();
    }
    // Steps frames until `done` holds or 60 s of real time pass (the service answers in real time).
    bool StepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            runtime->Step(platform.BeginFrame());
        }
        return true;
    }
    template <class T>
    T* Topmost() const {
        PopupSpawner* spawner = PopupSpawner::Instance();
        return spawner ? dynamic_cast<T*>(spawner->Topmost()) : nullptr;
    }
    SplashPanel* Splash() const {
        engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("Canvas");
        return canvas ? canvas->FindChild("SplashPanel")->GetComponent<SplashPanel>() : nullptr;
    }
    bool SplashOpen() const {
        SplashPanel* s = Splash();
        return s && s->Window()->activeSelf();
    }

    engine::HeadlessPlatform platform{1.0 / 60.0};
    GameSession session;
    bool started = false;
    std::unique_ptr<StartupWiring> wiring;
    std::unique_ptr<engine::Runtime> runtime;
};

}  // namespace startuptest
