// The application shell: lives for the whole run across "Intro", "Menu" and "Game". It applies the
// frame-rate setting, writes the first-run defaults, switches scenes, logs the player out, and carries
// what one scene hands to the next (the selected track, the last result, how the last play ended).
#pragma once

#include <cstdint>
#include <memory>

#include "core/GameRuleSetting.h"
#include "core/Stats.h"
#include "engine/runtime/Component.h"

class Track;

class GameManager : public engine::Component {
public:
    // The first shell created; later ones never replace it.
    static GameManager* Instance();

    // Authored.
    bool isDebug = false;
    int32_t gameBuildNumber = 0;
    GameRuleSetting gameRuleSetting;

    // Cross-scene state.
    bool isMaintenance = false;
    bool isOldVersion = false;
    std::shared_ptr<const Track> selectedTrack;
    Stats trackStats;
    bool backFromGameScene = false;
    bool backFromGameSceneForced = false;
    bool isNewHighestScore = false;

    void Awake() override;
    void Start() override;

    // Writes the first-run defaults once: nothing when FIRST_INIT is already true.
    void GameFirstInit();
    // The version gate at the end of the intro: "Menu" unless in maintenance or too old.
    virtual void IntroToMenu();
    void GameScene();
    void MenuScene();
    // Deletes the whole save (and credentials), then loads "Intro".
    void Logout();

    // The target frame rate for a stored SETTING_FRAME_RATE choice: 0 gives 30, 1 gives 60; the desktop
    // adds 2 = the display's refresh (Application::DISPLAY_REFRESH), 3 = 144, 4 = 240 and 5 = unlimited
    // (Application::UNLIMITED). Anything else gives 60.
    static int FrameRateForSetting(int32_t choice);
};

// Keeps its own object alive across scene loads.
class DontDestroy : public engine::Component {
public:
    void Awake() override;
};
