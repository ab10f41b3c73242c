// The ways a play ends, through the real "Game" scene: played to the end, the result goes to the
// backend (a small server answering as the title service would), the victory display runs and the
// menu opens; without an answer the play stays until the player leaves through the pause controls;
// leaving early and restarting.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "backend/DebugSignIn.h"
#include "backend/PendingResults.h"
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
#include "gameplay/ScoreManager.h"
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

std::string ActiveScene() {
    return engine::SceneManager::ActiveScene()->name();
}

engine::GameObject* PauseObject(const char* name) {
    engine::GameObject* canvas = engine::SceneManager::ActiveScene()->FindRootObject("PauseCanvas");
    engine::GameObject* panel = canvas ? canvas->FindChild("PausePanel") : nullptr;
    return panel && name ? panel->FindChild(name) : panel;
}

void Click(const char* button) {
    PauseObject(button)->GetComponent<engine::Button>()->onClick.Invoke();
}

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
            TestHttpServer::SuccessEnvelope(res,
                                            R"({"PlayFabId":"P1","SessionTicket":"T","NewlyCreated":true})");
            return;
        }
        TestHttpServer::SuccessEnvelope(
            res,
            R"({"FunctionName":"submitTrackResult","Revision":1,"FunctionResult":{"isNewHighestScore":true,)"
            R"("trackIdentifier":"test_track","score":1000,"grade":5,"maxStreak":1,"perfect":1,"good":0,"fair":0,"missed":0}})");
    });
    PlayFabSettings settings;
    settings.endpoint = server.url();
    settings.titleId = "RIFF";
    PlayFabClient::Configure(settings);
    bool signedIn = false;
    DebugSignIn::Run("end-of-play", [&](const LoginResult&) { signedIn = true; }, {});
    ASSERT_TRUE(testsupport::PumpUntil([&] { return signedIn; }));

    ChannelWatch finished("trackFinishedEvent"), uploaded("scoreUploadedEvent"),
        victoryDone("victoryPanelFinishEvent");
    ChannelWatch forceQuit("forceQuitGameEvent");
    PlayToTheEnd(finished);
    // The answer comes over the network; frames go on meanwhile.
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        game->Step();
        return uploaded.count > 0;
    }));
    const double answeredAt = uploaded.at;
    EXPECT_TRUE(GameManager::Instance()->isNewHighestScore);

    engine::GameObject* panel =
        engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("VictoryPanel");
    ASSERT_NE(panel, nullptr);
    game->Step(60 * 3);
    EXPECT_EQ(panel->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(panel->FindChild("Text")->GetComponent<engine::Text>()->text,
              Localization::GetText(WordIDs::GAME_NEW_RECORD));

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

TEST_F(EndOfPlayTest, WithoutABackendThePlayEndsWithItsLocalResultMarkedNotSubmittedAndTheMenuOpens) {
    ChannelWatch finished("trackFinishedEvent"), uploaded("scoreUploadedEvent"),
        forceQuit("forceQuitGameEvent");
    PlayToTheEnd(finished);
    for (int i = 0; i < 60 * 6 && uploaded.count == 0; ++i) game->Step();
    ASSERT_EQ(uploaded.count, 1) << "the play ends although nothing answered";
    EXPECT_TRUE(engine::Log::Contains("The result is not submitted"));
    EXPECT_EQ(GameManager::Instance()->trackStats.score, 100);
    EXPECT_TRUE(GameManager::Instance()->isNewHighestScore);
    EXPECT_EQ(Stats::FromJson(SaveData::Store().LoadString("stats_test_track", "{}")).score, 100);
    EXPECT_EQ(PendingResults::Load().size(), 1u);

    engine::GameObject* panel =
        engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("VictoryPanel");
    game->Step(60 * 3);
    EXPECT_EQ(panel->GetComponent<engine::CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(panel->FindChild("Text")->GetComponent<engine::Text>()->text,
              Localization::GetText(WordIDs::GAME_NEW_RECORD));
    const std::string detail = panel->FindChild("Detail")->GetComponent<engine::Text>()->text;
    EXPECT_NE(detail.find("100"), std::string::npos) << detail;
    EXPECT_NE(detail.find(Localization::GetText(WordIDs::GAME_RESULT_NOT_SUBMITTED)), std::string::npos)
        << detail;
    for (int i = 0; i < 60 * 10 && ActiveScene() == "Game"; ++i) game->Step();
    EXPECT_EQ(ActiveScene(), "Menu");
    EXPECT_TRUE(GameManager::Instance()->backFromGameScene);
    EXPECT_FALSE(GameManager::Instance()->backFromGameSceneForced);
    EXPECT_EQ(forceQuit.count, 0);
}

TEST_F(EndOfPlayTest, APlayThatScoredNothingIsNoRecord) {
    ChannelWatch finished("trackFinishedEvent"), uploaded("scoreUploadedEvent");
    ASSERT_TRUE(game->StepUntilStarted());
    for (int i = 0; i < 60 * 10 && finished.count == 0; ++i) game->Step();  // the note is missed
    for (int i = 0; i < 60 * 6 && uploaded.count == 0; ++i) game->Step();
    ASSERT_EQ(uploaded.count, 1);
    game->Step(60 * 3);
    engine::GameObject* panel =
        engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("VictoryPanel");
    EXPECT_EQ(panel->FindChild("Text")->GetComponent<engine::Text>()->text,
              Localization::GetText(WordIDs::GAME_VICTORY));
    EXPECT_FALSE(SaveData::Store().HasKey("stats_test_track"));
}

TEST_F(EndOfPlayTest, ALateAnswerToAnEarlierPlayDoesNotEndTheRestartedPlayButItsOwnAnswerDoes) {
    // The service holds the first play's answer until the test lets it go; later answers come at once.
    std::mutex mutex;
    std::condition_variable released;
    bool letGo = false;
    std::atomic<int> submissions{0};
    TestHttpServer server([&](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/Client/LoginWithCustomID") {
            TestHttpServer::SuccessEnvelope(res,
                                            R"({"PlayFabId":"P1","SessionTicket":"T","NewlyCreated":true})");
            return;
        }
        if (++submissions == 1) {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return letGo; });
        }
        TestHttpServer::SuccessEnvelope(
            res,
            R"({"FunctionName":"submitTrackResult","Revision":1,"FunctionResult":{"isNewHighestScore":true,)"
            R"("trackIdentifier":"test_track","score":100,"grade":5,"maxStreak":1,"perfect":1,"good":0,"fair":0,"missed":0}})");
    });
    // Whatever happens below, the held answer is let go before the server stops.
    struct LetGo {
        std::function<void()> release;
        ~LetGo() { release(); }
    } letGoAtTheEnd{[&] {
        {
            std::lock_guard lock(mutex);
            letGo = true;
        }
        released.notify_all();
    }};
    PlayFabSettings settings;
    settings.endpoint = server.url();
    settings.titleId = "RIFF";
    PlayFabClient::Configure(settings);
    bool signedIn = false;
    DebugSignIn::Run("stale-answer", [&](const LoginResult&) { signedIn = true; }, {});
    ASSERT_TRUE(testsupport::PumpUntil([&] { return signedIn; }));

    ChannelWatch finished("trackFinishedEvent"), uploaded("scoreUploadedEvent");
    PlayToTheEnd(finished);
    ASSERT_TRUE(testsupport::PumpUntil([&] { return submissions.load() == 1; }));
    Click("Restart");  // the pause panel's button, as the player would after the end
    game->Step(60 * 3);
    ASSERT_EQ(ActiveScene(), "Game");
    ASSERT_TRUE(game->StepUntilStarted());
    ScoreManager::Instance()->answerTimeoutSeconds = 1e6f;  // the new play waits for its own answer
    letGoAtTheEnd.release();
    ASSERT_TRUE(
        testsupport::PumpUntil([] { return engine::Log::Contains("the answer for an earlier play"); }));
    game->Step(10);
    EXPECT_EQ(uploaded.count, 0) << "the old answer does not end the new play";
    EXPECT_FALSE(game->conductor()->IsLeaving());

    game->Key(engine::Key::SPACE, true, 1.0);
    game->Key(engine::Key::SPACE, false, 1.05);
    for (int i = 0; i < 60 * 10 && finished.count < 2; ++i) game->Step();
    ASSERT_EQ(finished.count, 2);
    ASSERT_TRUE(testsupport::PumpUntil([&] {
        game->Step();
        return uploaded.count > 0;
    }));
    EXPECT_EQ(submissions.load(), 2);
    EXPECT_TRUE(ScoreManager::Instance()->ResultSubmitted()) << "its own answer ends it";
}

TEST_F(EndOfPlayTest, PauseTogglesWithEscapeAndTheButtonsAndRestartPlaysTheSameTrackAgain) {
    ChannelWatch forceQuit("forceQuitGameEvent");
    ASSERT_TRUE(game->StepUntilStarted());
    const auto track = GameManager::Instance()->selectedTrack;
    engine::GameObject* pauseButton =
        engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("PauseButton");
    ASSERT_NE(pauseButton, nullptr);
    pauseButton->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_TRUE(game->conductor()->isPaused);
    EXPECT_TRUE(PauseObject(nullptr)->activeSelf());
    Click("Resume");
    EXPECT_FALSE(PauseObject(nullptr)->activeSelf());
    // The resume counts 3-2-1 down before the clock runs again; the play stays paused meanwhile.
    engine::GameObject* countdown =
        engine::SceneManager::ActiveScene()->FindRootObject("PauseCanvas")->FindChild("Countdown");
    ASSERT_NE(countdown, nullptr);
    const float frozen = game->conductor()->TrackPlayBackTimer();
    for (const char* shown : {"3", "2", "1"}) {
        EXPECT_TRUE(countdown->activeSelf());
        EXPECT_EQ(countdown->GetComponent<engine::Text>()->text, shown);
        EXPECT_TRUE(game->conductor()->isPaused);
        game->Step(60);
    }
    game->Step(2);
    EXPECT_FALSE(game->conductor()->isPaused);
    EXPECT_FALSE(countdown->activeSelf());
    EXPECT_GT(game->conductor()->TrackPlayBackTimer(), frozen);
    engine::InputSystem::Get().QueueKey(engine::Key::ESCAPE, true, game->platform.Now());
    game->Step(2);
    EXPECT_TRUE(game->conductor()->isPaused);

    Click("Restart");
    EXPECT_EQ(forceQuit.count, 1);
    EXPECT_FALSE(PauseObject(nullptr)->activeSelf()) << "the closing doors are not covered by the overlay";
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
