// The ways a play ends, through the real "Game" scene: played to the end, the result goes to the
// backend (a small server answering as the title service would), the victory display runs and the
// menu opens; without an answer the play stays until the player leaves through the pause controls;
// leaving early and restarting.
#include <gtest/gtest.h>

#include <string>

#include "backend/DebugSignIn.h"
#include "backend/PlayFabClient.h"
#include "backend/PlayFabSettings.h"
#include "core/GameEventListener.h"
#include "engine/app/Application.h"
#include "engine/input/InputSystem.h"
#include "engine/net/TestHttpServer.h"
#include "engine/runtime/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "scenes/GameSceneFixture.h"
#include "ui/Localization.h"

namespace {

using testsupport::Chart;
using testsupport::GameScene;
using testsupport::GameSceneOptions;
using testsupport::TestHttpServer;

// Counts raises of a channel and keeps the game time of the last one.
struct ChannelWatch {
    explicit ChannelWatch(const char* channel) {
        engine::AuthoringScope scope;
        engine::GameObject* obj = engine::GameObject::Create(std::string("watch ") + channel);
        engine::SceneManager::DontDestroyOnLoad(obj);
        auto* listener = obj->AddComponent<Quillon::SO::GameEventListener>();
        listener->gameEvent = Quillon::SO::SharedAssets::Event(channel);
        listener->response.Add([this] {
            ++count;
            at = engine::Time::timeAsDouble();
        });
    }
    int count = 0;
    double at = -1;
};

std::string ActiveScene() { return engine::SceneManager::ActiveScene()->name(); }

engine::GameObject* PauseObject(const char* name) {
    engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("PauseCanvas");
    engine::GameObject* panel = canvas ? canvas->FindChild("PausePanel") : nullptr;
    return panel && name ? panel->FindChild(name) : panel;
}

void Click(const char* button) { PauseObject(button)->GetComponent<engine::Button>()->onClick.Invoke(); }

class EndOfPlayTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Application::SetPaths(data.path() / "data", data.path() / "cache");
        game = std::make_unique<GameScene>(GameSceneOptions{Chart({{1.0, 2}}), 2.0});
    }
    void TearDown() override {
        game.reset();
        PlayFabClient::Shutdown();
        engine::MainThreadQueue::Drain();
    }
    // Plays the one note perfectly and runs until the track has finished.
    void PlayToTheEnd(ChannelWatch& finished) {
        ASSERT_TRUE(game->StepUntilStarted());
        game->Key(engine::Key::SPACE, true, 1.0);
        game->Key(engine::Key::SPACE, false, 1.05);
        for (int i = 0; i < 60 * 10 && finished.count == 0; ++i) game->Step();
        ASSERT_EQ(finished.count, 1);
    }

    testsupport::TempFolder data;
    std::unique_ptr<GameScene> game;
};

TEST_F(EndOfPlayTest, AnAnsweredResultShowsTheVictoryAndOpensTheMenuEightAndAHalfSecondsLater) {
    TestHttpServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/Client/LoginWithCustomID") {
            TestHttpServer::SuccessEnvelope(res, R"({"PlayFabId":"P1","SessionTicket":"T","NewlyCreated":true})");
            return;
        }
        TestHttpServer::SuccessEnvelope(
            res, R"({"FunctionName":"submitTrackResult","Revision":1,"FunctionResult":{"isNewHighestScore":true,)"
                 R"("trackIdentifier":"test_track","score":1000,"grade":5,"maxStreak":1,"perfect":1,"good":0,"fair":0,"missed":0}})");
    });
    PlayFabSettings settings;
    settings.endpoint = server.url();
    settings.titleId = "RIFF";
    PlayFabClient::Configure(settings);
    bool signedIn = false;
    DebugSignIn::Run("end-of-play", [&](const LoginResult&) { signedIn = true; }, {});
    ASSERT_TRUE(testsupport::PumpUntil([&] { return signedIn; }));

    ChannelWatch finished("trackFinishedEvent"), uploaded("scoreUploadedEvent"), victoryDone("victoryPanelFinishEvent");
    ChannelWatch forceQuit("forceQuitGameEvent");
    PlayToTheEnd(finished);
    // The answer comes over the network; frames go on meanwhile.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        game->Step();
        return uploaded.count > 0;
    }));
    const double answeredAt = uploaded.at;
    EXPECT_TRUE(GameManager::Instance()->isNewHighestScore);

    engine::GameObject* panel = engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("VictoryPanel");
    ASSERT_NE(panel, nullptr);
    game->Step(60 * 3);
    EXPECT_EQ(panel->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(panel->FindChild("Text")->GetComponent<engine::Text>()->text, Localization::GetText(WordIDs::GAME_NEW_RECORD));

    while (ActiveScene() == "Game" && engine::Time::timeAsDouble() - answeredAt < 20) game->Step();
    EXPECT_EQ(ActiveScene(), "Menu");
    EXPECT_NEAR(victoryDone.at - answeredAt, 6.0, 0.05);
    EXPECT_NEAR(engine::Time::timeAsDouble() - answeredAt, 8.5, 0.05);
    EXPECT_TRUE(GameManager::Instance()->backFromGameScene);
    EXPECT_FALSE(GameManager::Instance()->backFromGameSceneForced);
    EXPECT_EQ(forceQuit.count, 0);
    EXPECT_EQ(GameManager::Instance()->trackStats.score, 1000);
    EXPECT_TRUE(SaveData::Store().HasKey("stats_test_track"));
}

TEST_F(EndOfPlayTest, WithoutAnAnswerThePlayStaysUntilThePlayerLeavesThroughThePause) {
    ChannelWatch finished("trackFinishedEvent"), uploaded("scoreUploadedEvent"), forceQuit("forceQuitGameEvent");
    PlayToTheEnd(finished);
    game->Step(60 * 15);
    EXPECT_EQ(uploaded.count, 0);
    EXPECT_EQ(ActiveScene(), "Game");
    EXPECT_TRUE(engine::Log::Contains("Begin to upload track result"));

    // Escape opens the pause overlay, showing the counts of the play.
    engine::InputSystem::Get().QueueKey(engine::Key::ESCAPE, true, game->platform.Now());
    game->Step(2);
    ASSERT_TRUE(PauseObject(nullptr)->activeSelf());
    EXPECT_EQ(PauseObject("perfect")->GetComponent<engine::Text>()->text, "1");
    Click("Leave");
    Click("Leave");  // a second press while leaving changes nothing
    EXPECT_EQ(forceQuit.count, 1);
    game->Step(60 * 2 + 25);
    EXPECT_EQ(ActiveScene(), "Game");
    game->Step(10);
    EXPECT_EQ(ActiveScene(), "Menu");
    EXPECT_TRUE(GameManager::Instance()->backFromGameScene);
    EXPECT_TRUE(GameManager::Instance()->backFromGameSceneForced);
}

TEST_F(EndOfPlayTest, PauseTogglesWithEscapeAndTheButtonsAndRestartPlaysTheSameTrackAgain) {
    ChannelWatch forceQuit("forceQuitGameEvent");
    ASSERT_TRUE(game->StepUntilStarted());
    const auto track = GameManager::Instance()->selectedTrack;
    engine::GameObject* pauseButton = engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("PauseButton");
    ASSERT_NE(pauseButton, nullptr);
    pauseButton->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(game->conductor()->isPaused);
    EXPECT_TRUE(PauseObject(nullptr)->activeSelf());
    Click("Resume");
    EXPECT_FALSE(game->conductor()->isPaused);
    EXPECT_FALSE(PauseObject(nullptr)->activeSelf());
    engine::InputSystem::Get().QueueKey(engine::Key::ESCAPE, true, game->platform.Now());
    game->Step(2);
    EXPECT_TRUE(game->conductor()->isPaused);

    Click("Restart");
    EXPECT_EQ(forceQuit.count, 1);
    game->Step(60 * 2 + 35);
    EXPECT_EQ(ActiveScene(), "Game");
    ASSERT_NE(game->conductor(), nullptr);
    EXPECT_FALSE(game->conductor()->isStartedTrack);  // a new play
    EXPECT_EQ(GameManager::Instance()->selectedTrack, track);
    EXPECT_FALSE(GameManager::Instance()->backFromGameScene);
    EXPECT_FALSE(GameManager::Instance()->backFromGameSceneForced);
    EXPECT_TRUE(game->StepUntilStarted());
}

}  // namespace
