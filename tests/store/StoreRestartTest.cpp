// A purchase paid in the development store, the game killed after the store delivered it and before the
// validation's answer arrived (a real child process, killed), then the game started again: the purchase
// comes again, is validated (or found already granted) and confirmed, and the gems arrive exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "StoreFixture.h"
#include "backend/DebugSignIn.h"
#include "backend/PlayFabClient.h"
#include "engine/net/TestHttpServer.h"
#include "engine/store/DevelopmentStoreConfirm.h"
#include "engine/ui/Button.h"
#include "store/IAPManager.h"
#include "ui/UiSceneFixture.h"

extern char** environ;

namespace {

using storetest::StoreSceneTest;

constexpr const char* CHILD_TEST = "StoreRestartTest.DISABLED_ChildBuysGemsAndStopsBeforeTheAnswer";

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Runs CHILD_TEST of this program in a child process with `settings` added to its environment; its
// standard output comes through `outFd`.
pid_t SpawnChild(const std::vector<std::string>& settings, int& outFd) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string filter = std::string("--gtest_filter=") + CHILD_TEST;
    std::vector<std::string> args = {"/proc/self/exe", filter, "--gtest_also_run_disabled_tests"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env(settings);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    outFd = pipeFds[0];
    return pid;
}

// Reads the child's output until `marker` or its end; true when the marker came.
bool ReadUntil(int fd, const std::string& marker, std::string& seen) {
    char buffer[4096];
    while (seen.find(marker) == std::string::npos) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The child: the game's purchase path on its own — sign in, the shop's manager on the development store,
// buy 100 gems and pay; the store has delivered the purchase and its validation is on its way. It says so
// and then stops running frames, so that no answer is ever handled, until it is killed.
TEST(StoreRestartTest, DISABLED_ChildBuysGemsAndStopsBeforeTheAnswer) {
    const std::string url = Env("RIFFLINE_STORE_CHILD_URL");
    if (url.empty()) GTEST_SKIP() << "run by StoreSceneTest.APurchaseKilledBeforeItsValidation…";
    engine::Log::SetEchoToStderr(false);
    PlayFabSettings settings;
    settings.endpoint = url;
    settings.titleId = "RIFF";
    PlayFabClient::Configure(settings);
    bool signedIn = false;
    BackendAPI::LoginDebug(
        Env("RIFFLINE_STORE_CHILD_ID"), [&](const LoginResult&) { signedIn = true; },
        [](const PlayFabError&) {});
    ASSERT_TRUE(testsupport::PumpUntil([&] { return signedIn; }));
    engine::DevelopmentStore::Options options;
    options.catalogFile = AssetPaths::Root() / "store" / "development-store.json";
    options.signingKeyFile = Env("RIFFLINE_STORE_CHILD_KEY");
    options.ledgerFile = Env("RIFFLINE_STORE_CHILD_LEDGER");
    options.locale = "en_US";
    auto store = std::make_shared<engine::DevelopmentStore>(options);
    engine::PurchasingService::SetCurrent(store);
    testsupport::UiScene ui([] { engine::GameObject::Create("IAPManager")->AddComponent<IAPManager>(); });
    const auto giveUp =
        std::chrono::steady_clock::now() + std::chrono::seconds(60);  // a guard, not a timing check
    while (!(IAPManager::Instance() && IAPManager::Instance()->IsInitialized()) &&
           std::chrono::steady_clock::now() < giveUp) {
        ui.Step();
        std::this_thread::yield();
    }
    ASSERT_TRUE(IAPManager::Instance()->IsInitialized());
    IAPManager::Instance()->BuyProductID("gems_100");
    ASSERT_NE(store->OpenConfirmation(), nullptr);
    store->OpenConfirmation()->buyButton->onClick.Invoke();
    ASSERT_EQ(store->ledger().pending().size(), 1u);
    std::printf("DELIVERED %s\n", store->ledger().pending()[0].transactionId.c_str());
    std::fflush(stdout);
    for (;;) ::pause();
}

TEST_F(StoreSceneTest, APurchaseKilledBeforeItsValidationIsGrantedOnceOnTheNextStart) {
    const std::filesystem::path ledger = data.path() / "development-store" / "ledger.json";
    int out = -1;
    // The child's own temporary files go inside this test's folder: killed, it cannot remove them itself.
    const std::filesystem::path childTemp = data.path() / "child-tmp";
    std::filesystem::create_directories(childTemp);
    const pid_t child = SpawnChild(
        {"RIFFLINE_STORE_CHILD_URL=" + session.EmbeddedServiceUrl(),
         "RIFFLINE_STORE_CHILD_ID=" + DebugSignIn::DefaultCustomId(),
         "RIFFLINE_STORE_CHILD_KEY=" + session.embeddedBackend()->DevelopmentReceiptKeyFile().string(),
         "RIFFLINE_STORE_CHILD_LEDGER=" + ledger.string(), "TMPDIR=" + childTemp.string()},
        out);
    ASSERT_GT(child, 0);
    std::string seen;
    const bool delivered = ReadUntil(out, "DELIVERED", seen);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(out);
    ASSERT_TRUE(delivered) << seen;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The next start: the store still holds the paid purchase and delivers it again.
    ASSERT_TRUE(OpenMenu());
    ASSERT_TRUE(StepUntil([this] {
        return store->ledger().pending().empty() && IAPManager::Instance() &&
               IAPManager::Instance()->IsInitialized();
    }));
    EXPECT_TRUE(engine::Log::Contains("Processing transaction: GPA.DEV-"));
    ASSERT_TRUE(StepUntil([] { return Gems() == "200"; })) << Gems();
    Step(60);
    EXPECT_EQ(ServiceGems(), 200) << "100 gems, granted once";

    // And it is never delivered again.
    engine::Log::ClearCaptured();
    runtime->LoadSceneNow("Menu");
    ASSERT_TRUE(StepUntil([] { return IAPManager::Instance() && IAPManager::Instance()->IsInitialized(); }));
    Step(30);
    EXPECT_FALSE(engine::Log::Contains("Processing transaction"));
    EXPECT_EQ(ServiceGems(), 200);
}

}  // namespace
