#include <gtest/gtest.h>

#include <fstream>

#include "backend/BackendConfig.h"
#include "backend/GeneralAPI.h"
#include "engine/app/Application.h"
#include "support/TempFolder.h"

namespace {

TEST(BackendConfigTest, CommandLine) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        bool embedded;
        std::string endpoint;
        std::string titleId;
    };
    const Case cases[] = {
        {{}, true, true, "", "RIFF"},
        {{"--headless", "--frames", "10"}, true, true, "", "RIFF"},
        {{"--server", "https://riff.example.org:8443"}, true, false, "https://riff.example.org:8443", "RIFF"},
        {{"--server=http://127.0.0.1:9000", "--title=DEMO"}, true, false, "http://127.0.0.1:9000", "DEMO"},
        {{"--title", "A1B2C"}, true, false, "https://A1B2C.playfabapi.com", "A1B2C"},
        {{"--server"}, false, false, "", ""},
        {{"--server", "--title", "X"}, false, false, "", ""},
        {{"--server", "riff.example.org"}, false, false, "", ""},
        {{"--server", "ftp://riff.example.org"}, false, false, "", ""},
        {{"--title", "bad.title"}, false, false, "", ""},
        {{"--title="}, false, false, "", ""},
    };
    for (const Case& c : cases) {
        auto config = BackendConfig::FromArgs(c.args);
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        ASSERT_EQ(config.ok(), c.ok) << joined << (config ? "" : config.error().message);
        if (!config) {
            EXPECT_FALSE(config.error().message.empty()) << joined;
            EXPECT_EQ(config.error().code, engine::ErrorCode::InvalidArgument) << joined;
            continue;
        }
        EXPECT_EQ(config->UsesEmbeddedServer(), c.embedded) << joined;
        EXPECT_EQ(config->Endpoint(), c.endpoint) << joined;
        EXPECT_EQ(config->ToSettings().titleId, c.titleId) << joined;
    }
}

TEST(BackendConfigTest, TheCommandLineWinsOverTheConfigFile) {
    testsupport::TempFolder dir;
    const auto file = dir.path() / "backend.json";
    auto missing = BackendConfig::Load({}, file);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->UsesEmbeddedServer());

    std::ofstream(file) << R"({"server":"https://riff.example.org","title":"FILE","caCertFile":"ca.pem"})";
    auto fromFile = BackendConfig::Load({}, file);
    ASSERT_TRUE(fromFile) << fromFile.error().message;
    EXPECT_EQ(fromFile->Endpoint(), "https://riff.example.org");
    EXPECT_EQ(fromFile->ToSettings().http.caCertFile, "ca.pem");
    auto overridden = BackendConfig::Load({"--title", "ARGS"}, file);
    ASSERT_TRUE(overridden) << overridden.error().message;
    EXPECT_EQ(overridden->Endpoint(), "https://riff.example.org");
    EXPECT_EQ(overridden->EffectiveTitleId(), "ARGS");

    for (const char* bad : {"not json", R"({"server":7})", R"({"server":"nope"})"}) {
        std::ofstream(file, std::ios::trunc) << bad;
        auto loaded = BackendConfig::Load({}, file);
        ASSERT_FALSE(loaded) << bad;
        EXPECT_FALSE(loaded.error().message.empty()) << bad;
    }
}

TEST(GeneralAPITest, VersionStringIsTheLetterVAndTheVersion) {
    const std::string saved = engine::Application::version();
    engine::Application::SetVersion("1.4.2");
    EXPECT_EQ(GeneralAPI::GetVersionString(), "v1.4.2");
    engine::Application::SetVersion(saved);
}

}  // namespace
