// A catalog track played by the bot through the real riffline executable: the chart and audio come from
// the demo catalog (published into the title service started inside the game, and downloaded from it),
// the result goes to that service.
#include <gtest/gtest.h>
#include "RifflineBuildPaths.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/SaveData.h"
#include "support/TempFolder.h"

namespace {

// Runs riffline with `args`; returns the exit code and what it printed on stdout.
int RunRiffline(const std::string& args, std::string& out) {
    const std::string command = std::string(RIFFLINE_BINARY_DIR) + "/riffline " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return -1;
    std::array<char, 4096> buffer;
    out.clear();
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    const int status = pclose(pipe.release());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CatalogTrackAutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(RIFFLINE_BINARY_DIR) / "content" / "catalog.json"))
            GTEST_SKIP() << "the demo content has not been built";
    }
    std::string Folders() const {
        return " --data-dir " + data.path().string() + " --cache-dir " + cache.path().string();
    }
    testsupport::TempFolder data;
    testsupport::TempFolder cache;
};

TEST_F(CatalogTrackAutoplayTest, EveryNoteOfTheFreeTrackIsPerfectAndTheServiceGradesTheFirstPlayAsABest) {
    std::string out;
    ASSERT_EQ(RunRiffline("--headless --autoplay --track through_the_mist" + Folders(), out), 0) << out;
    nlohmann::json first = nlohmann::json::parse(out);
    EXPECT_GT(first["perfect"].get<int>(), 0);
    EXPECT_EQ(first["good"], 0);
    EXPECT_EQ(first["fair"], 0);
    EXPECT_EQ(first["missed"], 0);
    ASSERT_TRUE(first.contains("backend")) << out;
    EXPECT_EQ(first["backend"]["isNewHighestScore"], true) << out;
    EXPECT_EQ(first["backend"]["stats"]["score"], first["score"]);

    ASSERT_EQ(RunRiffline("--headless --autoplay --track through_the_mist" + Folders(), out), 0) << out;
    nlohmann::json second = nlohmann::json::parse(out);
    EXPECT_EQ(second["backend"]["isNewHighestScore"], false) << "the same play again is no new best";

    SaveData::Open(data.path());
    const std::string kept = SaveData::Store().LoadString("stats_through_the_mist", "{}");
    SaveData::Close();
    EXPECT_EQ(nlohmann::json::parse(kept), first["backend"]["stats"]);
}

TEST_F(CatalogTrackAutoplayTest, ContentDownloadFetchesEveryPackFromTheServiceOnceWithItsProgress) {
    std::string out;
    ASSERT_EQ(RunRiffline("--headless --download-content" + Folders(), out), 0) << out;
    EXPECT_NE(out.find("Downloading content: 0 %"), std::string::npos) << out;
    EXPECT_NE(out.find("Downloading content: 100 %"), std::string::npos) << out;
    EXPECT_NE(out.find("Content download complete"), std::string::npos) << out;
    ASSERT_EQ(RunRiffline("--headless --download-content" + Folders(), out), 0) << out;
    EXPECT_NE(out.find("everything is already on this device"), std::string::npos) << out;
}

TEST_F(CatalogTrackAutoplayTest, OfflineRunsAndUnknownTracksSayWhat) {
    std::string out;
    ASSERT_EQ(RunRiffline("--headless --autoplay --offline --track test_track_1" + Folders(), out), 0) << out;
    nlohmann::json result = nlohmann::json::parse(out);
    EXPECT_EQ(result["missed"], 0);
    EXPECT_FALSE(result.contains("backend"));
    EXPECT_NE(RunRiffline("--headless --autoplay --offline --track no_such_track" + Folders(), out), 0);
}

}  // namespace
