// Social sign-in end to end on this machine: the desktop identity client opens the local identity
// provider's authorization page (the "browser" here follows the one-click consent form over real HTTP),
// receives the code on its loopback redirect, exchanges it with the PKCE verifier, and the title
// service verifies the resulting proof. Forged or replayed proofs are refused.
#include <httplib.h>

#include <regex>
#include <set>

#include "BackendTestSupport.h"
#include "backend/BackendAPI.h"
#include "backend/DesktopIdentityClient.h"
#include "backend/FacebookGetUserInfo.h"

namespace backendtest {
namespace {

std::string Field(const std::string& page, const std::string& name) {
    const std::regex re("name=\"" + name + "\" value=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(page, m, re) ? m[1].str() : std::string();
}

std::pair<std::string, std::string> Split(const std::string& url) {
    const size_t path = url.find('/', url.find("://") + 3);
    return {url.substr(0, path), url.substr(path)};
}

// Plays the player's part in the browser: open the page, press Continue (or Cancel), follow the
// redirect to the game's loopback listener.
struct ConsentingBrowser {
    bool deny = false;
    std::string subject = "headbanger";
    std::string lastPage;

    void Open(const std::string& url) {
        auto [base, path] = Split(url);
        httplib::Client provider(base);
        auto page = provider.Get(path);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->status, 200) << page->body;
        lastPage = page->body;
        const std::smatch action = [&] {
            std::smatch m;
            std::regex_search(page->body, m, std::regex("action=\"([^\"]*)\""));
            return m;
        }();
        httplib::Params form = {{"client_id", Field(page->body, "client_id")},
                                {"redirect_uri", Field(page->body, "redirect_uri")},
                                {"state", Field(page->body, "state")},
                                {"code_challenge", Field(page->body, "code_challenge")},
                                {"subject", subject},
                                {"email", subject + "@local.invalid"}};
        form.emplace(deny ? "deny" : "allow", "1");
        auto redirect = provider.Post(action[1].str(), form);
        ASSERT_TRUE(redirect);
        ASSERT_EQ(redirect->status, 302);
        auto [game, callback] = Split(redirect->get_header_value("Location"));
        EXPECT_EQ(game.rfind("http://127.0.0.1:", 0), 0u) << "the redirect goes to a loopback listener";
        httplib::Client listener(game);
        auto done = listener.Get(callback);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->status, 200);
    }
};

class SocialSignInTest : public EmbeddedBackendTest {
protected:
    void SetUp() override {
        EmbeddedBackendTest::SetUp();
        client = std::make_unique<DesktopIdentityClient>(
            DesktopIdentityClient::ForLocalProvider(backend.BaseUrl()));
        engine::Application::SetOpenURLHandler([this](const std::string& url) {
            // The browser runs beside the game: the listener answers on its own thread.
            browserThread = std::thread([this, url] { browser.Open(url); });
        });
    }
    void TearDown() override {
        if (browserThread.joinable()) browserThread.join();
        engine::Application::SetOpenURLHandler(nullptr);
        client.reset();
        EmbeddedBackendTest::TearDown();
    }
    IdentityClient::Answer Ask(IdentityProvider provider) {
        std::optional<IdentityClient::Answer> answer;
        client->SignIn(provider, [&](const IdentityClient::Answer& a) { answer = a; });
        EXPECT_TRUE(PumpUntil([&] { return answer.has_value(); }));
        if (browserThread.joinable()) browserThread.join();
        return answer.value_or(IdentityClient::Answer{});
    }

    ConsentingBrowser browser;
    std::thread browserThread;
    std::unique_ptr<DesktopIdentityClient> client;
};

TEST_F(SocialSignInTest, EachProviderSignsInThroughTheBrowserAndTheServiceVerifiesTheProof) {
    using Login = void (*)(const std::string&, BackendAPI::LoginCallback, BackendAPI::ErrorCallback);
    const std::pair<IdentityProvider, Login> cases[] = {
        {IdentityProvider::FACEBOOK, &BackendAPI::LoginWithFacebook},
        {IdentityProvider::GOOGLE, &BackendAPI::LoginWithGoogle},
        {IdentityProvider::APPLE, &BackendAPI::LoginWithApple}};
    std::set<std::string> players;
    for (auto [provider, login] : cases) {
        SCOPED_TRACE(IdentityProviderName(provider));
        const IdentityClient::Answer answer = Ask(provider);
        ASSERT_TRUE(answer.proof) << answer.error;
        EXPECT_EQ(answer.email, "headbanger@local.invalid");
        Outcome<LoginResult> signedIn;
        login(*answer.proof, signedIn.OnResult(), signedIn.OnError());
        ASSERT_TRUE(signedIn.Wait());
        ASSERT_TRUE(signedIn.result) << signedIn.error->GenerateErrorReport();
        EXPECT_TRUE(signedIn.result->NewlyCreated);
        players.insert(signedIn.result->PlayFabId);
    }
    EXPECT_EQ(players.size(), 3u) << "each provider's account is its own player";

    // The same Facebook player again: the same account, and the graph knows the e-mail.
    const IdentityClient::Answer again = Ask(IdentityProvider::FACEBOOK);
    ASSERT_TRUE(again.proof);
    FacebookGetUserInfo::SetGraphUrl(backend.BaseUrl() + "/dev/identity/facebook");
    std::optional<nlohmann::json> me;
    FacebookGetUserInfo::Run(*again.proof, [&](const nlohmann::json& j) { me = j; });
    ASSERT_TRUE(PumpUntil([&] { return me.has_value(); }));
    EXPECT_EQ(me->value("email", ""), "headbanger@local.invalid");
    Outcome<LoginResult> returning;
    BackendAPI::LoginWithFacebook(*again.proof, returning.OnResult(), returning.OnError());
    ASSERT_TRUE(returning.Wait());
    ASSERT_TRUE(returning.result);
    EXPECT_FALSE(returning.result->NewlyCreated);
    FacebookGetUserInfo::SetGraphUrl("https://graph.facebook.com");
}

TEST_F(SocialSignInTest, ForgedProofsAndAWrongVerifierAreRefused) {
    // A token signed by no key the service trusts, a code never issued, a made-up access token.
    const std::string header = "eyJhbGciOiJSUzI1NiIsImtpZCI6ImZvcmdlZCJ9";
    const std::string claims =
        "eyJpc3MiOiJyaWZmbGluZS1sb2NhbC1pZGVudGl0eSIsInN1YiI6Im1hbGxvcnkiLCJhdWQiOiJyaWZmbGluZS5sb2NhbC5hcHBs"
        "ZSIsImV4cCI6OTk5OTk5OTk5OX0";
    using Login = void (*)(const std::string&, BackendAPI::LoginCallback, BackendAPI::ErrorCallback);
    const std::pair<Login, std::string> forged[] = {
        {&BackendAPI::LoginWithApple, header + "." + claims + ".c2lnbmF0dXJl"},
        {&BackendAPI::LoginWithGoogle, "4/local-0000000000000000"},
        {&BackendAPI::LoginWithFacebook, "EAALforgedtoken"}};
    for (const auto& [login, proof] : forged) {
        SCOPED_TRACE(proof);
        Outcome<LoginResult> refused;
        login(proof, refused.OnResult(), refused.OnError());
        ASSERT_TRUE(refused.Wait());
        EXPECT_FALSE(refused.result);
        ASSERT_TRUE(refused.error);
        EXPECT_GE(refused.error->Error, 1000) << "a refusal of the service, not a connection error";
    }

    // An authorization code exchanged with another verifier is refused, and the code is spent.
    const std::string base = backend.BaseUrl();
    httplib::Client provider(base);
    const std::string verifier = DesktopIdentityClient::NewVerifier();
    const httplib::Params consent = {{"client_id", "riffline.local.apple"},
                                     {"redirect_uri", "http://127.0.0.1:9/callback"},
                                     {"state", "s"},
                                     {"code_challenge", DesktopIdentityClient::ChallengeOf(verifier)},
                                     {"subject", "mallory"}};
    auto redirect = provider.Post("/dev/identity/apple/consent", consent);
    ASSERT_TRUE(redirect);
    ASSERT_EQ(redirect->status, 302);
    const std::string location = redirect->get_header_value("Location");
    const std::string code =
        location.substr(location.find("code=") + 5, location.find('&') - location.find("code=") - 5);
    auto exchange = [&](const std::string& v) {
        return provider.Post("/dev/identity/apple/pkce_token",
                             httplib::Params{{"grant_type", "authorization_code"},
                                             {"code", code},
                                             {"code_verifier", v},
                                             {"redirect_uri", "http://127.0.0.1:9/callback"},
                                             {"client_id", "riffline.local.apple"}});
    };
    auto wrong = exchange(DesktopIdentityClient::NewVerifier());
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    auto late = exchange(verifier);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->status, 400) << "a code is spent by its first use";

    // Only loopback redirects and S256 challenges are accepted.
    auto remote = provider.Get(
        "/dev/identity/google/authorize?response_type=code&client_id=riffline.local.google"
        "&redirect_uri=http%3A%2F%2Fevil.example%2Fcb&state=s&code_challenge_method=S256"
        "&code_challenge=" +
        DesktopIdentityClient::ChallengeOf(verifier));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->status, 400);
}

TEST_F(SocialSignInTest, ACancelledConsentAnswersCancelledWithoutAProof) {
    browser.deny = true;
    const IdentityClient::Answer answer = Ask(IdentityProvider::GOOGLE);
    EXPECT_FALSE(answer.proof);
    EXPECT_TRUE(answer.cancelled);
    EXPECT_FALSE(answer.error.empty());
}

}  // namespace
}  // namespace backendtest
