// ExecuteCloudScript and the title's functions: grading, best results, experience, refusals.
#include "ServerTestSupport.h"
#include "server/cloud/Grading.h"

namespace riffline::server::test {
namespace {

class CloudScriptTest : public ServerTest {};

json Result(const std::string& track, int score, int maxStreak, int perfect, int good, int fair, int missed) {
    return {{"trackIdentifier", track}, {"score", score}, {"maxStreak", maxStreak},
            {"perfect", perfect},       {"good", good},   {"fair", fair},
            {"missed", missed}};
}

TEST_P(CloudScriptTest, SubmitTrackResultGradesByTheTracksThresholds) {
    // test_track_1: 64 notes; C 6720, B 9240, A 11760, S 14280, SS 15960.
    const struct {
        int score;
        int grade;
    } cases[] = {{0, 0},     {6719, 0},  {6720, 1},  {9240, 2}, {11760, 3},
                 {14279, 3}, {14280, 4}, {15960, 5}, {16800, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        Player player = Login("grade-" + std::to_string(c.score));
        json result = Cloud(player, "submitTrackResult", Result("test_track_1", c.score, 40, 50, 10, 2, 2));
        ASSERT_FALSE(result.contains("Error")) << result.dump();
        const json& r = result["FunctionResult"];
        EXPECT_EQ(r["grade"], c.grade);
        EXPECT_EQ(r["isNewHighestScore"], true);
    }
}

TEST_P(CloudScriptTest, TheBestResultIsKeptInUserDataStatisticAndLevel) {
    Player player = Login("best");
    json first = Cloud(player, "submitTrackResult", Result("test_track_1", 10000, 40, 50, 10, 2, 2));
    EXPECT_EQ(first["FunctionName"], "submitTrackResult");
    for (const char* key : {"ExecutionTimeSeconds", "ProcessorTimeSeconds", "MemoryConsumedBytes",
                            "APIRequestsIssued", "HttpRequestsIssued", "Revision"}) {
        EXPECT_TRUE(first[key].is_number()) << key;
    }
    EXPECT_TRUE(first["Logs"].is_array());
    const json& r = first["FunctionResult"];
    EXPECT_EQ(r, json({{"isNewHighestScore", true},
                       {"trackIdentifier", "test_track_1"},
                       {"score", 10000},
                       {"grade", 2},
                       {"maxStreak", 40},
                       {"perfect", 50},
                       {"good", 10},
                       {"fair", 2},
                       {"missed", 2}}));

    json lower =
        Cloud(player, "submitTrackResult", Result("test_track_1", 5000, 10, 30, 10, 2, 22))["FunctionResult"];
    EXPECT_EQ(lower["isNewHighestScore"], false);
    EXPECT_EQ(lower["score"], 5000);

    json data = Ok("GetUserData", {{"Keys", {"stats_test_track_1"}}}, player.ticket)["Data"];
    EXPECT_EQ(
        data["stats_test_track_1"]["Value"],
        "{\"trackIdentifier\":\"test_track_1\",\"score\":10000,\"grade\":2,\"maxStreak\":40,\"perfect\":50,"
        "\"good\":10,\"fair\":2,\"missed\":2}");
    json board =
        Ok("GetLeaderboardAroundPlayer", {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", 1}},
           player.ticket)["Leaderboard"];
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["StatValue"], 10000);

    json level =
        json::parse(Ok("GetUserReadOnlyData", json::object(), player.ticket)["Data"]["level"]["Value"]
                        .get<std::string>());
    // Two plays: (10 + 150 + 20 + 2) + (10 + 90 + 20 + 2) = 304 experience: level 3 runs from 300 to 600.
    EXPECT_EQ(
        level,
        json({{"level", 3}, {"currentExp", 304}, {"previousLevelExpMark", 300}, {"nextLevelExpMark", 600}}));
}

TEST_P(CloudScriptTest, ImpossibleResultsChangeNothingAndTagTheCheater) {
    const struct {
        const char* why;
        json args;
    } cases[] = {
        {"negative count", Result("test_track_1", 100, 1, 1, -1, 0, 0)},
        {"more notes than the track", Result("test_track_1", 100, 10, 60, 5, 0, 0)},
        {"score above the ceiling", Result("test_track_1", 51201, 64, 64, 0, 0, 0)},
        {"streak above the hits", Result("test_track_1", 100, 11, 5, 5, 0, 0)},
        {"a score with every note missed", Result("test_track_1", 16800, 0, 0, 0, 0, 64)},
        {"more than one hit can score", Result("test_track_1", 801, 1, 1, 0, 0, 0)},
        // timed_track: 100 notes, at most 20 in any special period, 320 hold points.
        {"special mode on more notes than its periods cover",
         Result("timed_track", 73521, 100, 100, 0, 0, 0)},
        {"more than streaks of seven allow", Result("timed_track", 52321, 7, 100, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Player player = Login(std::string("cheat-") + c.why);
        json result = Cloud(player, "submitTrackResult", c.args);
        ASSERT_TRUE(result.contains("Error")) << result.dump();
        EXPECT_EQ(result["Error"]["Error"], "JavascriptException");
        EXPECT_TRUE(Ok("GetUserData", json::object(), player.ticket)["Data"].empty());
        EXPECT_TRUE(Ok("GetUserReadOnlyData", json::object(), player.ticket)["Data"].empty());
        EXPECT_EQ(Ok("GetLeaderboard", {{"StatisticName", "score_test_track_1"}, {"StartPosition", 0}},
                     player.ticket)["Leaderboard"]
                      .size(),
                  0u);
        json profile = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowTags", true}}}}, player.ticket);
        EXPECT_EQ(profile["PlayerProfile"]["Tags"], json::array({{{"TagValue", "title.RIFF.cheater"}}}));
    }
}

TEST_P(CloudScriptTest, TheHighestScoreTheCountsAllowIsAccepted) {
    const struct {
        const char* why;
        json args;
    } cases[] = {
        // One hit: 100 points, eightfold in special mode.
        {"one hit in special mode", Result("test_track_1", 800, 1, 1, 0, 0, 63)},
        // 100 hits in one streak (31200), three special periods of 20 notes (+700 each), every hold (320).
        {"every note in one streak", Result("timed_track", 73520, 100, 100, 0, 0, 0)},
        // Fourteen streaks of seven and one of two (10000), the same special periods and holds.
        {"streaks of seven", Result("timed_track", 52320, 7, 90, 5, 5, 0)},
        {"nothing hit", Result("timed_track", 0, 0, 0, 0, 0, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Player player = Login(std::string("honest-") + c.why);
        json result = Cloud(player, "submitTrackResult", c.args);
        EXPECT_FALSE(result.contains("Error")) << result.dump();
    }
}

TEST_P(CloudScriptTest, ASecondResultOfATrackWithinItsLengthIsRefusedAndEarnsNothing) {
    Player player = Login("too-soon");
    json first = Cloud(player, "submitTrackResult", Result("timed_track", 20000, 100, 100, 0, 0, 0));
    ASSERT_FALSE(first.contains("Error")) << first.dump();
    const std::string levelBefore =
        Ok("GetUserReadOnlyData", json::object(), player.ticket)["Data"]["level"]["Value"];
    json again = Cloud(player, "submitTrackResult", Result("timed_track", 30000, 100, 100, 0, 0, 0));
    ASSERT_TRUE(again.contains("Error")) << again.dump();
    EXPECT_EQ(Ok("GetUserReadOnlyData", json::object(), player.ticket)["Data"]["level"]["Value"],
              levelBefore);
    json board =
        Ok("GetLeaderboardAroundPlayer", {{"StatisticName", "score_timed_track"}, {"MaxResultsCount", 1}},
           player.ticket)["Leaderboard"];
    EXPECT_EQ(board[0]["StatValue"], 20000);
    json profile = Ok("GetPlayerProfile", {{"ProfileConstraints", {{"ShowTags", true}}}}, player.ticket);
    EXPECT_EQ(profile["PlayerProfile"]["Tags"], json::array({{{"TagValue", "title.RIFF.cheater"}}}));
    // Other tracks, and tracks whose length the title does not know, are not held back.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Cloud(player, "submitTrackResult", Result("test_track_1", 1000 + i, 10, 10, 0, 0, 0))
                         .contains("Error"));
    }
}

class UnpacedResultsTest : public ServerTest {
protected:
    void Configure(ServerOptions& o) override { o.resultIntervalFactor = 0; }
};

TEST_P(UnpacedResultsTest, WithoutAnIntervalEveryHonestResultCounts) {
    Player player = Login("unpaced");
    for (int score : {20000, 30000}) {
        json result = Cloud(player, "submitTrackResult", Result("timed_track", score, 100, 100, 0, 0, 0));
        EXPECT_FALSE(result.contains("Error")) << result.dump();
    }
}

RIFFLINE_ENGINES(UnpacedResultsTest);

TEST_P(CloudScriptTest, ArgumentProblemsAreReportedInTheResultsError) {
    Player player = Login("cloud-args");
    const json bad[] = {
        nullptr,
        Result("no_such_track", 100, 1, 1, 0, 0, 0),
        {{"trackIdentifier", "test_track_1"}, {"score", "100"}},
        Result("test_track_1' OR '1'='1", 100, 1, 1, 0, 0, 0),
    };
    for (const json& args : bad) {
        SCOPED_TRACE(args.dump());
        json result = Cloud(player, "submitTrackResult", args);
        EXPECT_EQ(result["Error"]["Error"], "JavascriptException");
    }
    EXPECT_EQ(Fails("ExecuteCloudScript", {{"FunctionName", "noSuchFunction"}}, player.ticket,
                    "CloudScriptNotFound")["errorCode"],
              1136);
    Fails("ExecuteCloudScript",
          {{"FunctionName", "helloWorld"}, {"FunctionParameter", {{"inputValue", std::string(11000, 'x')}}}},
          player.ticket, "CloudScriptFunctionArgumentSizeExceeded");
}

TEST_P(CloudScriptTest, GetPlayerStatsReadsAnotherPlayersResultAndNothingElse) {
    Player owner = Login("stats-owner");
    Player reader = Login("stats-reader");
    Cloud(owner, "submitTrackResult", Result("test_track_1", 12000, 40, 50, 10, 2, 2));
    Ok("UpdateUserData", {{"Data", {{"private_note", "hidden"}}}}, owner.ticket);

    json stats = Cloud(reader, "getPlayerStats",
                       {{"playfabId", owner.id}, {"statsKey", "stats_test_track_1"}})["FunctionResult"];
    EXPECT_EQ(stats["score"], 12000);
    EXPECT_EQ(stats["grade"], 3);
    EXPECT_EQ(stats["trackIdentifier"], "test_track_1");

    EXPECT_EQ(Cloud(reader, "getPlayerStats",
                    {{"playfabId", owner.id}, {"statsKey", "stats_through_the_mist"}})["FunctionResult"],
              json::object());
    json refused = Cloud(reader, "getPlayerStats", {{"playfabId", owner.id}, {"statsKey", "private_note"}});
    EXPECT_EQ(refused["Error"]["Error"], "JavascriptException");
    EXPECT_EQ(refused.dump().find("hidden"), std::string::npos);
}

TEST_P(CloudScriptTest, SmallFunctionsAnswer) {
    Player player = Login("small");
    EXPECT_EQ(Cloud(player, "helloWorld", {{"inputValue", "TEST NAME"}})["FunctionResult"]["messageValue"],
              "Hello TEST NAME!");
    json level = Cloud(player, "grantExpTest", nullptr)["FunctionResult"];
    EXPECT_EQ(level["currentExp"], 100);
    EXPECT_EQ(level["level"], 2);
    EXPECT_EQ(Cloud(player, "addTag", {{"tag", "tester"}})["FunctionResult"]["tag"], "tester");
    EXPECT_EQ(Cloud(player, "addTag", {{"tag", "bad tag!"}})["Error"]["Error"], "JavascriptException");
}

RIFFLINE_ENGINES(CloudScriptTest);

TEST(GradingTest, MaximumScoreFollowsTheStreakMultipliersAndHolds) {
    const struct {
        std::int64_t notes;
        double holdSeconds;
        std::int64_t expected;
    } cases[] = {
        {0, 0, 0},      {1, 0, 100},    {8, 0, 800},     {9, 0, 1000},   {16, 0, 2400},       {17, 0, 2700},
        {64, 0, 16800}, {65, 0, 17200}, {100, 0, 31200}, {8, 2.5, 1050}, {412, 18.5, 157850},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grading::MaxScore({c.notes, c.holdSeconds, 0}), c.expected) << c.notes << " notes";
    }
    const auto t = grading::ThresholdsFor(16800);
    EXPECT_EQ(t.gradeC, 6720);
    EXPECT_EQ(t.gradeSS, 15960);
    EXPECT_EQ(grading::GradeOf(6719, t), 0);
    EXPECT_EQ(grading::GradeOf(15960, t), 5);
    EXPECT_EQ(grading::ScoreCeiling({64, 1.0, 2}), 64 * 800 + 120);
}

}  // namespace
}  // namespace riffline::server::test
