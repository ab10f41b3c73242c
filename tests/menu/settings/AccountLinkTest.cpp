// Linking a guest's device account to Google and Apple from the settings screen, against the title
// service in process and its local identity provider, and signing in with them from a fresh data folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "backend/BackendAPI.h"
#include "backend/EmbeddedBackend.h"
#include "backend/PlayFabClient.h"
#include "core/LoginMethod.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/net/TestHttpServer.h"
#include "menu/settings/LocalSocialIdentity.h"
#include "menu/settings/SettingPanel.h"
#include "menu/settings/SettingsScreen.h"
#include "support/TempFolder.h"
#include "ui/SimplePopupPanel.h"
#include "ui/UiSceneFixture.h"

namespace {

using testsupport::PumpUntil;

int StoredMethod() {
    return SaveData::Store().LoadInt("LOGIN_METHOD", 0);
}

// The player a sign-in with a fresh proof of `source` reaches.
std::string SignInWith(const SocialIdentity::Source& source,
                       void (*login)(const std::string&, BackendAPI::LoginCallback,
                                     BackendAPI::ErrorCallback)) {
    std::optional<std::string> proof;
    source([&](const SocialProof& p) { proof = p.ok ? p.proof : ""; });
    if (!PumpUntil([&] { return proof.has_value(); }) || proof->empty()) return "no proof";
    std::optional<std::string> player;
    login(
        *proof, [&](const LoginResult& r) { player = r.PlayFabId; },
        [&](const PlayFabError& e) { player = "error " + std::to_string(e.Error); });
    if (!PumpUntil([&] { return player.has_value(); })) return "no answer";
    return *player;
}

TEST(AccountLinkTest, GoogleAndAppleLinkedToADeviceAccountSignInToThatPlayerFromAFreshDataFolder) {
    testsupport::TempFolder serviceFolder;
    engine::Application::SetPaths(serviceFolder.path() / "data", serviceFolder.path() / "cache");
    EmbeddedBackend backend;
    EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
    options.threads = 2;
    auto started = backend.Start(options);
    ASSERT_TRUE(started) << started.error().message;
    PlayFabClient::Configure(backend.ClientSettings());
    LocalSocialIdentity::Install(backend.BaseUrl(), "ada-lovelace");

    std::string devicePlayer;
    {
        SettingPanel* panel = nullptr;
        testsupport::UiScene scene([&] {
            SaveData::Store().SaveInt("LOGIN_METHOD", static_cast<int>(LoginMethod::DEVICE));
            panel = SettingsScreen::Build();
        });
        std::optional<LoginResult> device;
        BackendAPI::LoginWithMobileDevice([&](const LoginResult& r) { device = r; },
                                          [](const PlayFabError&) {});
        ASSERT_TRUE(PumpUntil([&] { return device.has_value(); }));
        devicePlayer = device->PlayFabId;
        scene.Step(2);

        panel->LinkGoogleAccount();
        ASSERT_TRUE(PumpUntil([] { return StoredMethod() == static_cast<int>(LoginMethod::GOOGLE); }));
        scene.Step(2);
        auto* popup = scene.spawner().popups.back()->GetComponent<SimplePopupPanel>();
        ASSERT_NE(popup, nullptr);
        EXPECT_NE(popup->contentText->text.find("Google"), std::string::npos);
        EXPECT_EQ(popup->titleText->text, Localization::GetText(WordIDs::SUCCESS));
        EXPECT_FALSE(panel->buttonLinkGoogle->gameObject().activeSelf());

        panel->LinkAppleAccount();
        ASSERT_TRUE(PumpUntil([] { return StoredMethod() == static_cast<int>(LoginMethod::APPLE); }));
        EXPECT_EQ(SaveData::Credentials().Load("LOGIN_APPLE_IDENTITY_TOKEN", "").empty(), false);

        // A second Google account for the same player is refused, with the error text.
        LocalSocialIdentity::Install(backend.BaseUrl(), "someone-else");
        panel->LinkGoogleAccount();
        ASSERT_TRUE(PumpUntil([&] {
            scene.Step();
            auto* last = scene.spawner().popups.empty()
                             ? nullptr
                             : scene.spawner().popups.back()->GetComponent<SimplePopupPanel>();
            return last && last->titleText->text == Localization::GetText(WordIDs::ERROR);
        }));
        EXPECT_EQ(StoredMethod(), static_cast<int>(LoginMethod::APPLE));
        EXPECT_NE(
            scene.spawner().popups.back()->GetComponent<SimplePopupPanel>()->contentText->text.find("(1011)"),
            std::string::npos);
        LocalSocialIdentity::Install(backend.BaseUrl(), "ada-lovelace");
    }

    // Another machine: a fresh data folder and a new client, the same Google and Apple accounts.
    testsupport::TempFolder fresh;
    SaveData::Open(fresh.path());
    PlayFabClient::Shutdown();
    PlayFabClient::Configure(backend.ClientSettings());
    EXPECT_EQ(SignInWith(SocialIdentity::Current().google, &BackendAPI::LoginWithGoogle), devicePlayer);
    EXPECT_EQ(SignInWith(SocialIdentity::Current().apple, &BackendAPI::LoginWithApple), devicePlayer);
    SaveData::Close();

    SocialIdentity::Current() = {};
    PlayFabClient::Shutdown();
    engine::MainThreadQueue::Drain();
    backend.Stop();
}

}  // namespace
