// A headless interface scene for tests: a temporary save store, the runtime on the headless platform and
// a scene holding the interface services (sound manager, popup spawner, Escape handling) plus whatever
// the test builds. Tests step frames and inject keys.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "scenes/Scenes.h"
#include "kit/UiKit.h"
#include "support/TempFolder.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"

namespace testsupport {

class UiScene {
public:
    explicit UiScene(std::function<void()> build = {}, double fps = 60) : platform(1.0 / fps) {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        engine::Application::ResetQuit();
        SaveData::Open(save.path());
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        scenes::RegisterAll();
        Localization::SetCurrentLanguage(SupportedLanguages::English);
        builder() = std::move(build);
        engine::SceneManager::Register("UiTest", [](engine::Scene&) {
            scenes::UiKit::SceneServices();
            if (builder()) builder()();
        });
        runtime->LoadSceneNow("UiTest");
    }
    ~UiScene() {
        runtime.reset();
        SaveData::Close();
        engine::Application::ResetQuit();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime->Step(platform.BeginFrame());
    }
    void StepSeconds(double seconds) { Step(static_cast<int>(seconds / platform.frameSeconds() + 0.5)); }
    // A key pressed and released, delivered with the next frame.
    void Press(engine::Key key) {
        engine::InputSystem::Get().QueueKey(key, true, platform.Now());
        Step();
        engine::InputSystem::Get().QueueKey(key, false, platform.Now());
        Step();
    }
    PopupSpawner& spawner() const { return *PopupSpawner::Instance(); }

    TempFolder save;
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;

private:
    static std::function<void()>& builder() {
        static std::function<void()> b;
        return b;
    }
};

}  // namespace testsupport
