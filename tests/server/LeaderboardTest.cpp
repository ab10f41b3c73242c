// GetLeaderboard and GetLeaderboardAroundPlayer: order, stable ties, paging, the caller's window.
#include <thread>

#include "ServerTestSupport.h"
#include "server/api/ServiceContext.h"
#include "server/stats/Leaderboard.h"

namespace riffline::server::test {
namespace {

class LeaderboardTest : public ServerTest {
protected:
    // The title shows other players' origination (the row's device icon), nothing else of their profiles.
    void Configure(ServerOptions& o) override { o.publicProfileFields = {"Origination"}; }
    // Players p0..p6 with these best scores on test_track_1, submitted in this order.
    void Fill() {
        const int scores[] = {500, 900, 700, 900, 100, 700, 300};
        for (int i = 0; i < 7; ++i) {
            players.push_back(Login("board-" + std::to_string(i)));
            Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Player" + std::to_string(i)}},
               players[i].ticket);
            json r = Cloud(players[i], "submitTrackResult",
                           {{"trackIdentifier", "test_track_1"},
                            {"score", scores[i]},
                            {"maxStreak", 10},
                            {"perfect", 10},
                            {"good", 0},
                            {"fair", 0},
                            {"missed", 0}});
            ASSERT_FALSE(r.contains("Error")) << r.dump();
        }
    }
    std::vector<std::string> Ids(const json& board) {
        std::vector<std::string> ids;
        for (const auto& e : board) ids.push_back(e["PlayFabId"]);
        return ids;
    }
    std::vector<Player> players;
};

TEST_P(LeaderboardTest, TopListIsOrderedWithStableTiesAndZeroBasedPositions) {
    Fill();
    json board = Ok(
        "GetLeaderboard",
        {{"StatisticName", "score_test_track_1"},
         {"StartPosition", 0},
         {"MaxResultsCount", 100},
         {"ProfileConstraints", {{"ShowDisplayName", true}, {"ShowTags", true}, {"ShowOrigination", true}}}},
        players[0].ticket);
    ASSERT_EQ(board["Leaderboard"].size(), 7u);
    EXPECT_EQ(board["Version"], 0);
    // Equal scores: whoever reached the score first ranks first.
    const std::vector<int> order = {1, 3, 2, 5, 0, 6, 4};
    for (std::size_t position = 0; position < order.size(); ++position) {
        const json& e = board["Leaderboard"][position];
        EXPECT_EQ(e["PlayFabId"], players[order[position]].id) << position;
        EXPECT_EQ(e["Position"], position);
        EXPECT_EQ(e["DisplayName"], "Player" + std::to_string(order[position]));
        EXPECT_EQ(e["Profile"]["PlayerId"], players[order[position]].id);
        EXPECT_EQ(e["Profile"]["Origination"], "Custom");
        // Tags are not public: the caller sees only their own.
        EXPECT_EQ(e["Profile"].contains("Tags"), order[position] == 0) << position;
    }
    EXPECT_EQ(board["Leaderboard"][0]["StatValue"], 900);

    json page = Ok("GetLeaderboard",
                   {{"StatisticName", "score_test_track_1"}, {"StartPosition", 5}, {"MaxResultsCount", 10}},
                   players[0].ticket)["Leaderboard"];
    EXPECT_EQ(Ids(page), (std::vector<std::string>{players[6].id, players[4].id}));
    EXPECT_EQ(page[0]["Position"], 5);
    EXPECT_EQ(Ok("GetLeaderboard", {{"StatisticName", "score_test_track_1"}, {"StartPosition", 0}},
                 players[0].ticket)["Leaderboard"]
                  .size(),
              7u);
    EXPECT_TRUE(Ok("GetLeaderboard", {{"StatisticName", "score_nobody_played"}, {"StartPosition", 0}},
                   players[0].ticket)["Leaderboard"]
                    .empty());
}

TEST_P(LeaderboardTest, AroundPlayerCentresOnTheCallerOrTheGivenPlayer) {
    Fill();
    const struct {
        int who;
        int count;
        std::vector<int> expected;
        int firstPosition;
    } cases[] = {
        {0, 1, {0}, 4},          {0, 3, {5, 0, 6}, 3},
        {1, 3, {1, 3, 2}, 0},  // at the top: the window fills below
        {4, 3, {0, 6, 4}, 4},  // at the bottom: the window fills above
        {2, 4, {3, 2, 5, 0}, 1}, {5, 100, {1, 3, 2, 5, 0, 6, 4}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.who) + "/" + std::to_string(c.count));
        json board = Ok("GetLeaderboardAroundPlayer",
                        {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", c.count}},
                        players[c.who].ticket)["Leaderboard"];
        std::vector<std::string> expected;
        for (int i : c.expected) expected.push_back(players[i].id);
        EXPECT_EQ(Ids(board), expected);
        ASSERT_FALSE(board.empty());
        for (std::size_t i = 0; i < board.size(); ++i)
            EXPECT_EQ(board[i]["Position"], c.firstPosition + static_cast<int>(i));
    }
    json other =
        Ok("GetLeaderboardAroundPlayer",
           {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", 1}, {"PlayFabId", players[1].id}},
           players[0].ticket)["Leaderboard"];
    EXPECT_EQ(Ids(other), std::vector<std::string>{players[1].id});
}

TEST_P(LeaderboardTest, AnUnrankedPlayerStandsAfterEveryoneWithZero) {
    Fill();
    Player newcomer = Login("board-newcomer");
    json board =
        Ok("GetLeaderboardAroundPlayer", {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", 1}},
           newcomer.ticket)["Leaderboard"];
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0]["PlayFabId"], newcomer.id);
    EXPECT_EQ(board[0]["StatValue"], 0);
    EXPECT_EQ(board[0]["Position"], 7);
    json wider =
        Ok("GetLeaderboardAroundPlayer", {{"StatisticName", "score_test_track_1"}, {"MaxResultsCount", 3}},
           newcomer.ticket)["Leaderboard"];
    EXPECT_EQ(Ids(wider), (std::vector<std::string>{players[6].id, players[4].id, newcomer.id}));
}

TEST_P(LeaderboardTest, ACheatersOwnRowCarriesTheNamespacedTagWhichOthersDoNotSee) {
    Fill();
    Cloud(players[4], "submitTrackResult",
          {{"trackIdentifier", "test_track_1"},
           {"score", 999999},
           {"maxStreak", 1},
           {"perfect", 1},
           {"good", 0},
           {"fair", 0},
           {"missed", 0}});
    const json everything = {{"ShowTags", true},
                             {"ShowTotalValueToDateInUsd", true},
                             {"ShowLastLogin", true},
                             {"ShowCreated", true},
                             {"ShowDisplayName", true}};
    const json request = {
        {"StatisticName", "score_test_track_1"}, {"StartPosition", 6}, {"ProfileConstraints", everything}};
    json own = Ok("GetLeaderboard", request, players[4].ticket)["Leaderboard"];
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(own[0]["StatValue"], 100);  // the refused result did not count
    EXPECT_EQ(own[0]["Profile"]["Tags"], json::array({{{"TagValue", "title.RIFF.cheater"}}}));
    EXPECT_EQ(own[0]["Profile"]["TotalValueToDateInUSD"], 0);

    json seen = Ok("GetLeaderboard", request, players[0].ticket)["Leaderboard"];
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]["Profile"],
              json({{"PlayerId", players[4].id}, {"TitleId", "RIFF"}, {"DisplayName", "Player4"}}));
}

TEST_P(LeaderboardTest, StartPositionIsBounded) {
    Player player = Login("board-bounds");
    for (std::int64_t start :
         {std::int64_t{-1}, leaderboard::MaxStartPosition + 1, std::int64_t{INT32_MAX}}) {
        Fails("GetLeaderboard", {{"StatisticName", "score_test_track_1"}, {"StartPosition", start}},
              player.ticket, "InvalidParams");
    }
    EXPECT_TRUE(
        Ok("GetLeaderboard",
           {{"StatisticName", "score_test_track_1"}, {"StartPosition", leaderboard::MaxStartPosition}},
           player.ticket)["Leaderboard"]
            .empty());
}

// Ranks come from bucket counts kept beside the values: they must equal the plain ordering, also for
// values on bucket edges, negative values and ties, after many writers ran at once.
TEST_P(LeaderboardTest, RanksFromBucketCountsMatchTheFullOrderingAfterConcurrentWriters) {
    storage::Database& db = *server.Context().db;
    constexpr int playerCount = 120;
    db.Write([&](storage::Session& s) {
        for (int i = 0; i < playerCount; ++i) {
            s.Execute("INSERT INTO players (id, created_at, origination) VALUES ($1, 0, 'Custom')",
                      {"R" + std::to_string(1000 + i)});
        }
    });
    const std::int64_t values[] = {-17, -1, 0, 15, 16, 1023, 1024, 1025, 5000, 5000, 65536, 70000};
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int round = 0; round < 3; ++round) {
                for (int i = w; i < playerCount; i += 4) {
                    const std::int64_t value = values[(i * 7 + round * 5) % 12] + round * (i % 3);
                    db.Write([&](storage::Session& s) {
                        leaderboard::UpdateBest(s, "score_rank_check", "R" + std::to_string(1000 + i), value,
                                                1000 + i % 5);
                    });
                }
            }
        });
    }
    for (auto& t : writers) t.join();
    db.Read([&](storage::Session& s) {
        const auto all = leaderboard::Page(s, "score_rank_check", 0, 1000);
        ASSERT_EQ(static_cast<int>(all.size()), playerCount);
        EXPECT_EQ(leaderboard::CountPlayers(s, "score_rank_check"), playerCount);
        for (const auto& entry : all) {
            const auto found = leaderboard::Find(s, "score_rank_check", entry.playerId);
            ASSERT_TRUE(found);
            EXPECT_EQ(found->position, entry.position) << entry.playerId << " value " << entry.value;
        }
        // Pages found through the bucket counts are slices of the full ordering, wherever they start.
        for (std::int64_t start = 1; start <= playerCount; ++start) {
            const auto page = leaderboard::Page(s, "score_rank_check", start, 7);
            const std::size_t expected =
                std::min<std::size_t>(7, all.size() - static_cast<std::size_t>(start));
            ASSERT_EQ(page.size(), expected) << start;
            for (std::size_t i = 0; i < page.size(); ++i) {
                EXPECT_EQ(page[i].playerId, all[start + i].playerId) << start << "+" << i;
                EXPECT_EQ(page[i].position, start + static_cast<std::int64_t>(i));
                EXPECT_EQ(page[i].player.playerId, page[i].playerId);
            }
        }
    });
}

RIFFLINE_ENGINES(LeaderboardTest);

}  // namespace
}  // namespace riffline::server::test
