#include <gtest/gtest.h>

#include <optional>

#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "scenes/Scenes.h"
#include "support/TempFolder.h"

namespace {

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        SaveData::Open(folder.path());
        scenes::RegisterAll();
    }
    void TearDown() override { SaveData::Close(); }

    // One start of the application: the first scene with its shell, a few frames, then quit.
    void StartApplication(int frames = 3) {
        engine::Runtime runtime;
        runtime.LoadSceneNow("Intro");
        for (int i = 0; i < frames; ++i) runtime.Step(1.0 / 60);
    }
    engine::SaveStore& save() { return SaveData::Store(); }
    testsupport::TempFolder folder;
};

TEST_F(GameManagerTest, FirstStartWritesTheDefaultsAndASecondStartWritesNothing) {
    StartApplication();
    EXPECT_TRUE(save().LoadBool("FIRST_INIT", false));
    EXPECT_EQ(save().LoadFloat("SETTING_MASTER_VOLUME", 0), 1.0f);
    EXPECT_EQ(save().LoadFloat("SETTING_MUSIC_VOLUME", 0), 1.0f);
    EXPECT_EQ(save().LoadFloat("SETTING_SFX_VOLUME", 0), 1.0f);
    EXPECT_EQ(save().LoadInt("SETTING_FRAME_RATE", -1), 1);
    EXPECT_EQ(save().LoadInt("SETTING_VFX", -1), 1);
    EXPECT_EQ(save().LoadFloat("SETTING_NOTE_SPEED", 0), 3.0f);

    save().SaveFloat("SETTING_MUSIC_VOLUME", 0.25f);
    save().SaveInt("SETTING_FRAME_RATE", 0);
    StartApplication();
    EXPECT_EQ(save().LoadFloat("SETTING_MUSIC_VOLUME", 0), 0.25f);
    EXPECT_EQ(save().LoadInt("SETTING_FRAME_RATE", -1), 0);
}

TEST_F(GameManagerTest, FrameRateFollowsTheStoredChoice) {
    using engine::Application;
    const std::pair<std::optional<int>, int> cases[] = {
        {std::nullopt, 60},          {0, 30}, {1, 60}, {2, Application::DISPLAY_REFRESH}, {3, 144}, {4, 240},
        {5, Application::UNLIMITED}, {6, 60}, {-3, 60}};
    for (auto [stored, fps] : cases) {
        save().DeleteFile();
        if (stored) {
            save().SaveBool("FIRST_INIT", true);  // keep the defaults from overwriting the choice
            save().SaveInt("SETTING_FRAME_RATE", *stored);
        }
        engine::Runtime runtime;
        runtime.LoadSceneNow("Intro");
        EXPECT_EQ(engine::Application::targetFrameRate(), fps) << (stored ? *stored : -1);
    }
}

TEST_F(GameManagerTest, ShellSurvivesSceneLoadsAndLogsTheAudioBuffer) {
    engine::Log::ClearCaptured();
    engine::Runtime runtime;
    runtime.LoadSceneNow("Intro");
    GameManager* shell = GameManager::Instance();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->trackStats.grade, -1);
    runtime.Step(1.0 / 60);
    EXPECT_TRUE(engine::Log::Contains("Buffer length: "));
    EXPECT_TRUE(engine::Log::Contains(" NumBuffers: "));
    shell->GameScene();
    runtime.Step(1.0 / 60);
    EXPECT_EQ(runtime.activeScene().name(), "Game");
    EXPECT_EQ(GameManager::Instance(), shell);
    shell->MenuScene();
    runtime.Step(1.0 / 60);
    EXPECT_EQ(runtime.activeScene().name(), "Menu");
    EXPECT_EQ(GameManager::Instance(), shell);
}

TEST_F(GameManagerTest, DontDestroyKeepsItsObjectAcrossSceneLoads) {
    engine::Runtime runtime;
    runtime.LoadSceneNow("Menu");
    engine::GameObject* kept = nullptr;
    {
        engine::AuthoringScope scope;
        kept = engine::GameObject::Create("MusicPlayer");
        kept->AddComponent<DontDestroy>();
    }
    engine::Ref<engine::GameObject> keptRef(kept);
    engine::Ref<engine::GameObject> left(engine::GameObject::Create("SceneObject"));
    engine::SceneManager::LoadScene("Game");
    runtime.Step(1.0 / 60);
    EXPECT_EQ(runtime.activeScene().name(), "Game");
    EXPECT_TRUE(keptRef);
    EXPECT_FALSE(left);
}

TEST_F(GameManagerTest, LogoutDeletesEverythingAndTheNextIntroWritesTheDefaultsAgain) {
    engine::Runtime runtime;
    runtime.LoadSceneNow("Intro");
    runtime.Step(1.0 / 60);
    GameManager* shell = GameManager::Instance();
    save().SaveInt("LOGIN_METHOD", 2);
    save().SaveBool("ACCEPT_PRIVACY_POLICY", true);
    SaveData::Credentials().Save("LOGIN_APPLE_IDENTITY_TOKEN", "secret-token");
    shell->MenuScene();
    runtime.Step(1.0 / 60);

    shell->Logout();
    EXPECT_FALSE(save().HasKey("FIRST_INIT"));
    EXPECT_FALSE(save().HasKey("LOGIN_METHOD"));
    EXPECT_FALSE(save().LoadBool("ACCEPT_PRIVACY_POLICY", false));
    EXPECT_EQ(SaveData::Credentials().Load("LOGIN_APPLE_IDENTITY_TOKEN", ""), "");
    runtime.Step(1.0 / 60);  // "Intro" is loaded at the end of this frame with a second shell
    EXPECT_EQ(runtime.activeScene().name(), "Intro");
    runtime.Step(1.0 / 60);  // the second shell starts
    EXPECT_EQ(GameManager::Instance(), shell) << "a later shell never replaces the first";
    EXPECT_TRUE(save().LoadBool("FIRST_INIT", false));
    EXPECT_EQ(save().LoadInt("SETTING_VFX", -1), 1);
}

}  // namespace
