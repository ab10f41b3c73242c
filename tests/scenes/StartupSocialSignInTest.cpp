// The start of the game with a social method stored from last time: AuthenticationManager asks the
// identity client, the player consents in the "browser" (the local identity provider's page, followed
// over real HTTP), the service verifies the proof, and the start goes on to the name prompt. A player
// who cancels is told which service failed and gets the login panel.
#include <httplib.h>

#include <regex>
#include <thread>

#include "StartupFixture.h"
#include "backend/AppleSignInManager.h"
#include "backend/AuthenticationManager.h"
#include "engine/save/CredentialStore.h"
#include "engine/save/SaveStore.h"
#include "engine/time/Time.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/LoginPanel.h"

namespace {

using startuptest::GameStart;

std::string Field(const std::string& page, const std::string& name) {
    std::smatch m;
    return std::regex_search(page, m, std::regex("name=\"" + name + "\" value=\"([^\"]*)\"")) ? m[1].str()
                                                                                              : "";
}

std::pair<std::string, std::string> Split(const std::string& url) {
    const size_t path = url.find('/', url.find("://") + 3);
    return {url.substr(0, path), url.substr(path)};
}

// Consents (or cancels) on the provider's page and follows the redirect back to the game.
void Consent(const std::string& url, bool deny) {
    auto [base, path] = Split(url);
    httplib::Client provider(base);
    auto page = provider.Get(path);
    if (!page || page->status != 200) return;
    std::smatch action;
    std::regex_search(page->body, action, std::regex("action=\"([^\"]*)\""));
    httplib::Params form = {{"client_id", Field(page->body, "client_id")},
                            {"redirect_uri", Field(page->body, "redirect_uri")},
                            {"state", Field(page->body, "state")},
                            {"code_challenge", Field(page->body, "code_challenge")},
                            {"subject", "shredder"},
                            {"email", "shredder@local.invalid"}};
    form.emplace(deny ? "deny" : "allow", "1");
    auto redirect = provider.Post(action[1].str(), form);
    if (!redirect || redirect->status != 302) return;
    auto [game, callback] = Split(redirect->get_header_value("Location"));
    httplib::Client(game).Get(callback);
}

struct Browser {
    explicit Browser(bool deny) {
        engine::Application::SetOpenURLHandler([this, deny](const std::string& url) {
            if (thread.joinable()) thread.join();
            thread = std::thread([url, deny] { Consent(url, deny); });
        });
    }
    ~Browser() {
        if (thread.joinable()) thread.join();
        engine::Application::SetOpenURLHandler(nullptr);
    }
    std::thread thread;
};

TEST(StartupSocialSignInTest, TheStoredMethodSignsInThroughTheBrowserForEachProvider) {
    for (LoginMethod method : {LoginMethod::FACEBOOK, LoginMethod::GOOGLE, LoginMethod::APPLE}) {
        SCOPED_TRACE(static_cast<int>(method));
        testsupport::TempFolder folder;
        Browser browser(false);
        GameStart game(folder.path(), {},
                       [&](GameSession&) { SaveData::Store().SaveEnum("LOGIN_METHOD", method); });
        ASSERT_TRUE(game.StepUntil([&] { return game.Topmost<RenamePopupPanel>() != nullptr; }));
        EXPECT_TRUE(engine::Log::Contains("Login Success"));
        EXPECT_EQ(SaveData::Store().LoadEnum("LOGIN_METHOD", LoginMethod::NO_METHOD), method);
        if (method == LoginMethod::APPLE) {
            EXPECT_FALSE(SaveData::Credentials().Load(AppleSignInManager::identityTokenKey, "").empty());
            EXPECT_FALSE(SaveData::Store().HasKey(AppleSignInManager::identityTokenKey))
                << "the identity token never goes into the save store";
            EXPECT_EQ(SaveData::Store().LoadString(AppleSignInManager::userIdKey, ""), "shredder");
        }
    }
}

TEST(StartupSocialSignInTest, ACancelledFacebookSignInClosesTheWaitAndSaysWhichServiceFailed) {
    testsupport::TempFolder folder;
    Browser browser(true);
    GameStart game(folder.path(), {},
                   [&](GameSession&) { SaveData::Store().SaveEnum("LOGIN_METHOD", LoginMethod::FACEBOOK); });
    SimplePopupPanel* said = nullptr;
    ASSERT_TRUE(game.StepUntil([&] {
        said = game.Topmost<SimplePopupPanel>();
        return said &&
               said->contentText->text == Localization::GetText(WordIDs::TOOLTIP_SERVICE_FACEBOOK_FAILED);
    }));
    for (int i = 0; i < 30; ++i) game.runtime->Step(game.platform.BeginFrame());
    bool waiting = false;
    for (const auto& popup : PopupSpawner::Instance()->popups)
        if (popup && popup->GetComponent<LoadingPopupPanel>()) waiting = true;
    EXPECT_FALSE(waiting) << "the waiting popup is closed";
    engine::GameObject* login =
        engine::SceneManager::ActiveScene()->FindRootObject("Canvas")->FindChild("LoginPanel");
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->GetComponent<LoginPanel>()->Window()->activeSelf()) << "another method can be picked";
}

}  // namespace

namespace {

TEST(StartupSocialSignInTest, ABrowserStepThatNeverReturnsIsGivenUp) {
    testsupport::TempFolder folder;
    engine::Application::SetOpenURLHandler([](const std::string&) {});  // the player closed the page
    GameStart game(folder.path(), {},
                   [&](GameSession&) { SaveData::Store().SaveEnum("LOGIN_METHOD", LoginMethod::GOOGLE); });
    SimplePopupPanel* said = nullptr;
    ASSERT_TRUE(game.StepUntil([&] {
        said = game.Topmost<SimplePopupPanel>();
        return said &&
               said->contentText->text.find(Localization::GetText(WordIDs::TOOLTIP_SERVICE_GOOGLE_FAILED)) !=
                   std::string::npos;
    }));
    EXPECT_GE(engine::Time::time(), AuthenticationManager::SOCIAL_SIGN_IN_SECONDS);
    engine::Application::SetOpenURLHandler(nullptr);
}

}  // namespace
