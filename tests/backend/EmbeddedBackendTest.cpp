// The title service inside the game's process: on 127.0.0.1, its files in "<data>/server", the demo
// title seeded on first start and kept across restarts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BackendTestSupport.h"
#include "backend/BackendAPI.h"
#include "backend/EmbeddedBackend.h"

namespace {

using backendtest::EmbeddedBackendTest;
using backendtest::Outcome;

TEST_F(EmbeddedBackendTest, ListensOnLoopbackWithItsFilesInTheDataFolder) {
    ASSERT_TRUE(backend.IsRunning());
    EXPECT_EQ(backend.BaseUrl(), "http://127.0.0.1:" + std::to_string(backend.Port()));
    EXPECT_EQ(backend.ClientSettings().endpoint, backend.BaseUrl());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "server" / "riffline.db"));
    auto again = backend.Start(EmbeddedBackend::DefaultOptions());
    ASSERT_FALSE(again) << "a running service does not start twice";
    EXPECT_FALSE(again.error().message.empty());
}

TEST_F(EmbeddedBackendTest, KeepsPlayersAndTitleAcrossRestarts) {
    Outcome<LoginResult> first;
    BackendAPI::LoginDebug("restart", first.OnResult(), first.OnError());
    ASSERT_TRUE(first.Wait());
    ASSERT_TRUE(first.result);

    backend.Stop();
    EXPECT_FALSE(backend.IsRunning());
    EXPECT_TRUE(backend.BaseUrl().empty());
    StartService();

    Outcome<LoginResult> again;
    BackendAPI::LoginDebug("restart", again.OnResult(), again.OnError());
    ASSERT_TRUE(again.Wait());
    ASSERT_TRUE(again.result);
    EXPECT_FALSE(again.result->NewlyCreated);
    EXPECT_EQ(again.result->PlayFabId, first.result->PlayFabId);
    Outcome<PlayFabResult> title;
    BackendAPI::GetTitleData(title.OnResult(), title.OnError());
    ASSERT_TRUE(title.Wait());
    ASSERT_TRUE(title.result);
    EXPECT_TRUE(title.result->data["Data"].contains("CONFIG_GAME"));
}

TEST(EmbeddedBackendStartTest, AFolderThatCannotBeCreatedIsAMessageNotACrash) {
    testsupport::TempFolder dir;
    const auto blocker = dir.path() / "blocker";
    { std::ofstream(blocker) << "x"; }
    EmbeddedBackend backend;
    EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
    options.dataFolder = blocker / "server";
    auto started = backend.Start(options);
    ASSERT_FALSE(started);
    EXPECT_FALSE(started.error().message.empty());
    EXPECT_FALSE(backend.IsRunning());
}

}  // namespace
