#include "core/GameManager.h"

#include <string>

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSettings.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"

namespace {
engine::Ref<GameManager> instance;
}

GameManager* GameManager::Instance() { return instance.Get(); }

int GameManager::FrameRateForSetting(int32_t choice) {
    switch (choice) {
        case 0:
            return 30;
        case 2:
            return engine::Application::DISPLAY_REFRESH;
        case 3:
            return 144;
        case 4:
            return 240;
        case 5:
            return engine::Application::UNLIMITED;
        default:
            return 60;
    }
}

void GameManager::Awake() {
    engine::SaveStore& save = SaveData::Store();
    engine::Application::SetTargetFrameRate(
        FrameRateForSetting(save.LoadInt(ToKey(PersistIdentifier::SETTING_FRAME_RATE), 1)));
    if (!instance) instance = this;
    engine::SceneManager::DontDestroyOnLoad(&gameObject());
    trackStats = Stats();
}

void GameManager::Start() {
    int bufferLength = 0;
    int numBuffers = 0;
    engine::AudioSettings::GetDSPBufferSize(bufferLength, numBuffers);
    engine::Log::Info("Buffer length: " + std::to_string(bufferLength) + " NumBuffers: " + std::to_string(numBuffers));
    GameFirstInit();
}

void GameManager::GameFirstInit() {
    engine::SaveStore& save = SaveData::Store();
    if (save.LoadBool(ToKey(PersistIdentifier::FIRST_INIT), false)) return;
    save.SaveBool(ToKey(PersistIdentifier::FIRST_INIT), true);
    save.SaveFloat(ToKey(PersistIdentifier::SETTING_MASTER_VOLUME), 1.0f);
    save.SaveFloat(ToKey(PersistIdentifier::SETTING_MUSIC_VOLUME), 1.0f);
    save.SaveFloat(ToKey(PersistIdentifier::SETTING_SFX_VOLUME), 1.0f);
    save.SaveInt(ToKey(PersistIdentifier::SETTING_FRAME_RATE), 1);
    save.SaveInt(ToKey(PersistIdentifier::SETTING_VFX), 1);
    save.SaveFloat(ToKey(PersistIdentifier::SETTING_NOTE_SPEED), 3.0f);
}

void GameManager::IntroToMenu() {
    if (isMaintenance || isOldVersion) {
        engine::Log::Info("The game cannot go on to the menu: maintenance or an old version");
        return;
    }
    MenuScene();
}

void GameManager::GameScene() { engine::SceneManager::LoadScene("Game"); }

void GameManager::MenuScene() { engine::SceneManager::LoadScene("Menu"); }

void GameManager::Logout() {
    SaveData::DeleteAll();
    engine::SceneManager::LoadScene("Intro");
}

void DontDestroy::Awake() { engine::SceneManager::DontDestroyOnLoad(&gameObject()); }
