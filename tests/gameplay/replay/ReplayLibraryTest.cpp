// The replays kept on the device: the best play of each track and its last few plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "gameplay/replay/ReplayLibrary.h"

namespace {

using Vellum::Music::Replay;
using Vellum::Music::ReplayLibrary;

class ReplayLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        root_ = std::filesystem::temp_directory_path() / ("riffline-replays-" + std::to_string(rd()));
        std::filesystem::create_directories(root_);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    static Replay Play(const std::string& track, int32_t score, const std::string& chart = "chart") {
        Replay r;
        r.trackIdentifier = track;
        r.chartHash = Replay::HashOfChart(chart);
        r.score = score;
        r.events = {{static_cast<double>(score), Vellum::Music::ReplayEventKind::PRESS, 1}};
        return r;
    }
    std::filesystem::path root_;
};

TEST_F(ReplayLibraryTest, TheBestPlayByScoreAndTheLastFivePlaysAreKept) {
    ReplayLibrary library(root_);
    for (int32_t score : {300, 900, 100, 500, 700, 200, 400}) ASSERT_TRUE(library.Keep(Play("riff", score)));
    auto best = library.Best("riff");
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score, 900);
    std::vector<int32_t> recent;
    for (const auto& file : library.Recent("riff")) recent.push_back(ReplayLibrary::Load(file)->score);
    EXPECT_EQ(recent, (std::vector<int32_t>{400, 200, 700, 500, 100}));  // newest first
    EXPECT_FALSE(library.Best("another_track"));
    // A play of a changed chart replaces a best recorded on the old one, whatever it scores.
    ASSERT_TRUE(library.Keep(Play("riff", 10, "new chart")));
    EXPECT_EQ(library.Best("riff")->score, 10);
}

TEST_F(ReplayLibraryTest, AnIdentifierThatIsNotAPlainWordNeverNamesAPathOutsideTheLibrary) {
    ReplayLibrary library(root_ / "replays");
    for (const std::string& id : std::vector<std::string>{"../../escape", "/etc/passwd", "a/b", "..", "名前",
                                                          std::string(300, 'x')}) {
        SCOPED_TRACE(id);
        const std::filesystem::path folder = library.FolderOf(id);
        EXPECT_EQ(folder.parent_path(), root_ / "replays");
        EXPECT_EQ(folder.filename().string().rfind("track-", 0), 0u);
        ASSERT_TRUE(library.Keep(Play(id, 1)));
        EXPECT_EQ(library.Best(id)->trackIdentifier, id.substr(0, Replay::MAX_IDENTIFIER_BYTES));
    }
    EXPECT_EQ(library.FolderOf("through_the_mist"), root_ / "replays" / "through_the_mist");
    EXPECT_FALSE(std::filesystem::exists(root_ / "escape"));
}

TEST_F(ReplayLibraryTest, AnUnreadableFileIsReportedNotPlayed) {
    ReplayLibrary library(root_);
    std::filesystem::create_directories(library.FolderOf("riff"));
    { std::ofstream(library.FolderOf("riff") / "best.rfr") << "not a replay"; }
    EXPECT_FALSE(library.Best("riff"));
    auto missing = ReplayLibrary::Load(root_ / "missing.rfr");
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().message.find("cannot read"), std::string::npos);
}

}  // namespace
