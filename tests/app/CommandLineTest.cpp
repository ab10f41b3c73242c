#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "app/CommandLine.h"
#include "core/SaveData.h"
#include "support/TempFolder.h"

namespace {

int RunRiffline(const std::string& args) {
    std::string command = std::string(RIFFLINE_BINARY_DIR) + "/riffline " + args + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLineTest, ParsesOptionsAndRefusesBadOnesWithAMessage) {
    std::string error;
    auto cl = CommandLine::Parse({"--headless", "--frames", "60", "--fps", "144", "--data-dir", "/d", "--cache-dir", "/c"},
                                 error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(cl->frames, 60);
    EXPECT_EQ(cl->fps, 144);
    EXPECT_EQ(cl->dataDir, "/d");
    EXPECT_EQ(cl->cacheDir, "/c");

    const std::pair<std::vector<std::string>, std::string> bad[] = {
        {{"--frames"}, "--frames needs"},
        {{"--frames", "ten"}, "whole number"},
        {{"--fps", "0"}, "frame rate"},
        {{"--fps", "nan"}, "frame rate"},
        {{"--bogus"}, "unknown option '--bogus'"},
    };
    for (const auto& [args, message] : bad) {
        error.clear();
        EXPECT_FALSE(CommandLine::Parse(args, error));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

TEST(CommandLineTest, HeadlessRunWritesTheFirstRunDefaultsIntoTheDataFolderAndExits) {
    testsupport::TempFolder data;
    testsupport::TempFolder cache;
    EXPECT_EQ(RunRiffline("--help"), 0);
    EXPECT_EQ(RunRiffline("--version"), 0);
    EXPECT_EQ(RunRiffline("--no-such-option"), 2);
    EXPECT_EQ(RunRiffline("--headless --frames 60 --data-dir " + data.path().string() + " --cache-dir " +
                          cache.path().string()),
              0);
    EXPECT_TRUE(std::filesystem::exists(data.path() / "logs" / "riffline.log"));
    SaveData::Open(data.path());
    EXPECT_TRUE(SaveData::Store().LoadBool("FIRST_INIT", false));
    EXPECT_EQ(SaveData::Store().LoadFloat("SETTING_NOTE_SPEED", 0), 3.0f);
    SaveData::Close();
}

}  // namespace
