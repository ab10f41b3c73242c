// The start of the game as the application wires it, headless, against the title service running in
// process: sign-in with the device, the title data and its gate, the first name, the content download
// with its popup and panel, then the splash; the second start goes straight to the splash. The service
// refusing entry (maintenance, a newer build) stops at its popup; a service that cannot be reached is
// said so, and a retry once it is back completes the start.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "StartupFixture.h"
#include "app/GameSession.h"
#include "app/StartupWiring.h"
#include "backend/EmbeddedBackend.h"
#include "backend/PendingResults.h"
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

namespace {
using startuptest::GameStart;

void SetConfig(GameSession& session, const std::string& config) {
    riffline::server::admin::SetTitleData(*session.embeddedBackend()->Service()->db, "CONFIG_GAME", config);
}

void Press(engine::Button* button) {
    ASSERT_NE(button, nullptr);
    button->onClick.Invoke();
}

TEST(StartupFlowTest, FirstStartSignsInNamesDownloadsThenSplashAndTheSecondGoesStraightToTheSplash) {
    testsupport::TempFolder folder;
    {
        GameStart game(folder.path());
        ASSERT_TRUE(game.started);
        RenamePopupPanel* name = nullptr;
        ASSERT_TRUE(game.StepUntil([&] { return (name = game.Topmost<RenamePopupPanel>()) != nullptr; }));
        EXPECT_TRUE(engine::Log::Contains("Login Success"));
        EXPECT_EQ(SaveData::Store().LoadEnum("LOGIN_METHOD", LoginMethod::NO_METHOD), LoginMethod::DEVICE);
        EXPECT_FALSE(game.SplashOpen());

        auto* field = name->inputField->GetComponent<engine::InputField>();
        field->SetText("Bastard");
        name->SubmitRenameRequest();
        EXPECT_EQ(name->errorText->text, Localization::GetText(WordIDs::TOOLTIP_RENAME_INVALID_WORDS));
        field->SetText("Headbanger7");
        name->SubmitRenameRequest();

        DownloadPopupPanel* ask = nullptr;
        ASSERT_TRUE(game.StepUntil([&] { return (ask = game.Topmost<DownloadPopupPanel>()) != nullptr; }));
        auto* catalog = dynamic_cast<engine::ContentCatalog*>(&engine::AssetResolver::Current());
        ASSERT_NE(catalog, nullptr);
        const int64_t size = catalog->GetDownloadSize({"content"});
        EXPECT_GT(size, 0);
        EXPECT_EQ(ask->contentText->text, DownloadPopupPanel::SizeText(size));
        EXPECT_TRUE(engine::Log::Contains("The player's display name is now: Headbanger7"));
        EXPECT_FALSE(game.SplashOpen());

        Press(ask->buttonClose.Get());
        ASSERT_TRUE(game.StepUntil([&] { return game.SplashOpen(); }));
        EXPECT_TRUE(engine::Log::Contains("Download progress: 100 %"));
        EXPECT_EQ(catalog->GetDownloadSize({"content"}), 0);
    }
    {
        GameStart again(folder.path());
        bool asked = false;
        ASSERT_TRUE(again.StepUntil([&] {
            asked = asked || again.Topmost<RenamePopupPanel>() || again.Topmost<DownloadPopupPanel>();
            return again.SplashOpen();
        }));
        EXPECT_FALSE(asked) << "no name prompt and no download the second time";
        EXPECT_TRUE(engine::Log::Contains("Size: 0"));
    }
}

TEST(StartupFlowTest, MaintenanceAndANewerBuildStopAtTheirPopups) {
    const std::pair<std::string, WordIDs> cases[] = {
        {R"({"maintenance":true,"version":"9.9","buildNumber":1})", WordIDs::TOOLTIP_MAINTENANCE},
        {R"({"maintenance":false,"version":"9.9","buildNumber":1000})", WordIDs::TOOLTIP_OLD_VERSION},
    };
    for (const auto& testCase : cases) {
        const std::string& config = testCase.first;
        const WordIDs text = testCase.second;
        SCOPED_TRACE(config);
        testsupport::TempFolder folder;
        GameStart game(folder.path(), {}, [&](GameSession& s) { SetConfig(s, config); });
        SimplePopupPanel* stop = nullptr;
        ASSERT_TRUE(game.StepUntil([&] {
            stop = game.Topmost<SimplePopupPanel>();
            return stop && stop->contentText->text == Localization::GetText(text);
        }));
        for (int i = 0; i < 120; ++i) game.runtime->Step(game.platform.BeginFrame());
        EXPECT_FALSE(game.SplashOpen());
        EXPECT_EQ(game.Topmost<DownloadPopupPanel>(), nullptr);
        EXPECT_EQ(engine::SceneManager::ActiveScene()->name(), "Intro");
    }
    // Neither: the game goes on to the name prompt.
    testsupport::TempFolder folder;
    GameStart game(folder.path(), {}, [&](GameSession& s) {
        SetConfig(s, R"({"maintenance":false,"version":"0.1.0","buildNumber":1})");
    });
    ASSERT_TRUE(game.StepUntil([&] { return game.Topmost<RenamePopupPanel>() != nullptr; }));
    EXPECT_FALSE(GameManager::Instance()->isMaintenance);
    EXPECT_FALSE(GameManager::Instance()->isOldVersion);
}

TEST(StartupFlowTest, AStoppedServiceIsSaidAndARetryAfterItIsBackCompletesTheStart) {
    testsupport::TempFolder serviceFolder, folder;
    auto service = std::make_unique<EmbeddedBackend>();
    EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
    options.dataFolder = serviceFolder.path();
    options.threads = 2;
    auto startedService = service->Start(options);
    ASSERT_TRUE(startedService) << startedService.error().message;
    const std::string url = service->BaseUrl();
    service->Stop();

    // A play that ended while the service was away waits in the queue for the next sign-in.
    GameStart game(folder.path(), {"--server", url}, [](GameSession&) {
        SubmitTrackResultData queued;
        queued.trackIdentifier = "through_the_mist";
        queued.score = 1000;
        queued.perfect = 3;
        PendingResults::Add(queued);
    });
    ASSERT_TRUE(game.started);
    TwoChoicePopupPanel* down = nullptr;
    ASSERT_TRUE(game.StepUntil([&] { return (down = game.Topmost<TwoChoicePopupPanel>()) != nullptr; }));
    EXPECT_EQ(down->contentText->text, Localization::GetText(WordIDs::TOOLTIP_SERVICE_UNREACHABLE));
    EXPECT_TRUE(engine::Log::Contains("PlayFab Error: Login (2)"));
    EXPECT_TRUE(down->buttonNo->gameObject().activeSelf()) << "the built content can be played offline";
    EXPECT_FALSE(game.SplashOpen());

    // The service is back (at a new address here; the client follows it).
    service = std::make_unique<EmbeddedBackend>();
    auto restarted = service->Start(options);
    ASSERT_TRUE(restarted) << restarted.error().message;
    PlayFabClient::Configure(service->ClientSettings());
    Press(down->buttonYes.Get());
    RenamePopupPanel* name = nullptr;
    ASSERT_TRUE(game.StepUntil([&] { return (name = game.Topmost<RenamePopupPanel>()) != nullptr; }));
    name->inputField->GetComponent<engine::InputField>()->SetText("Comeback");
    name->SubmitRenameRequest();
    ASSERT_TRUE(game.StepUntil([&] { return game.SplashOpen(); }));
    EXPECT_TRUE(engine::Log::Contains("Submitting the earlier result of through_the_mist"));
    PlayFabClient::Shutdown();
    service->Stop();
}

TEST(StartupFlowTest, PlayingOfflineOpensTheSplashWithTheContentOnTheDevice) {
    testsupport::TempFolder serviceFolder, folder;
    EmbeddedBackend service;
    EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
    options.dataFolder = serviceFolder.path();
    options.threads = 2;
    auto startedService = service.Start(options);
    ASSERT_TRUE(startedService) << startedService.error().message;
    const std::string url = service.BaseUrl();
    service.Stop();

    GameStart game(folder.path(), {"--server", url});
    TwoChoicePopupPanel* down = nullptr;
    ASSERT_TRUE(game.StepUntil([&] { return (down = game.Topmost<TwoChoicePopupPanel>()) != nullptr; }));
    Press(down->buttonNo.Get());
    ASSERT_TRUE(game.StepUntil([&] { return game.SplashOpen(); }));
    EXPECT_TRUE(engine::AssetResolver::HasCurrent()) << "the device's catalog is open";
    EXPECT_TRUE(engine::Log::Contains("Playing offline"));
}

}  // namespace
