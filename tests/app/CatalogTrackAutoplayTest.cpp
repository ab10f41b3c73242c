// A catalog track played by the bot through the real riffline executable: the chart and audio come from
// the demo catalog (published into the title service started inside the game, and downloaded from it),
// the result goes to that service.
#include <gtest/gtest.h>
#include "RifflineBuildPaths.h"

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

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

// A click a half second for `seconds`, as 16-bit mono WAV.
void WriteClicks(const std::filesystem::path& file, double seconds) {
    const int rate = 44100;
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate), 0);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double phase = std::fmod(static_cast<double>(i) / rate, 0.5);
        if (phase < 0.1) samples[i] = static_cast<int16_t>(20000 * std::exp(-phase * 60) * std::sin(2 * M_PI * 880 * phase));
    }
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 2);
    out << "RIFF";
    u32(36 + bytes);
    out << "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

TEST_F(CatalogTrackAutoplayTest, ThePlayersOwnTrackIsGradedOnTheDeviceAndNeverSubmitted) {
    const std::filesystem::path tool = std::filesystem::path(RIFFLINE_BINARY_DIR) / "tools" / "content" / "riffline-content";
    const std::filesystem::path audio = data.path() / "clicks.wav";
    WriteClicks(audio, 20);
    const std::string import = tool.string() + " import " + audio.string() + " --world free --title 'Mine Own' --artist Me --out " +
                               (data.path() / "user-content").string() + " >/dev/null 2>&1";
    ASSERT_EQ(WEXITSTATUS(std::system(import.c_str())), 0);

    std::string out;
    ASSERT_EQ(RunRiffline("--headless --autoplay --track mine_own" + Folders(), out), 0) << out;
    const nlohmann::json result = nlohmann::json::parse(out);
    EXPECT_EQ(result["missed"], 0) << out;
    const nlohmann::json& answer = result["backend"];
    EXPECT_EQ(answer.value("gradedOnDevice", false), true) << answer.dump();
    EXPECT_EQ(answer["stats"]["grade"], 5) << "every note perfect is SS by the service's own rules";
    EXPECT_EQ(answer["isNewHighestScore"], true);
    std::ifstream log(data.path() / "logs" / "riffline.log");
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(lines.find("graded on this device (SS); it is not submitted"), std::string::npos);
    EXPECT_EQ(lines.find("unknown track"), std::string::npos) << "nothing was sent to the service";
}

}  // namespace
