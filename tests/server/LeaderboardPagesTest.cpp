// The public leaderboard pages: the top of a track in order with names escaped, the JSON form equal to
// the page, the name search (by part within the top, by whole name anywhere on the board), and one
// database read per cache interval however many readers come at once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "server/api/ServiceContext.h"
#include "server/auth/DisplayNames.h"
#include "server/stats/Leaderboard.h"
#include "server/stats/LeaderboardPages.h"

namespace riffline::server::test {
namespace {

constexpr const char* kTrack = "through_the_mist";

class LeaderboardPagesTest : public ServerTest {
protected:
    // A player with a display name written as it is (names reach the page from older rules, imports or
    // another service sharing the database) and a best score on the track.
    void Seed(const std::string& name, std::int64_t score, std::int64_t atMs) {
        const Player p = Login("page-" + name);
        server.Context().db->Write([&](storage::Session& s) {
            // Kept under its key, as the service keeps every name it accepts.
            s.Execute("UPDATE players SET display_name = $2, display_name_key = $3 WHERE id = $1",
                      {p.id, name, names::KeyOf(name).value()});
            leaderboard::UpdateBest(s, leaderboard::TrackStatisticName(kTrack), p.id, score, atMs);
        });
    }
};

TEST_P(LeaderboardPagesTest, ShowsTheTopInOrderEscapedWithItsJsonAndSearch) {
    for (int i = 1; i <= 30; ++i) Seed("Player " + std::to_string(i), 1000 * i, i);
    Seed("<script>alert(1)</script>", 31000, 31);
    LeaderboardPages pages(server.Context(), 5);

    const auto list = pages.Handle("/leaderboards", {}, 0);
    EXPECT_EQ(list.status, 200);
    EXPECT_NE(list.body.find("href=\"/leaderboards/through_the_mist\""), std::string::npos);

    const auto page = pages.Handle(std::string("/leaderboards/") + kTrack, {}, 0);
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
    EXPECT_EQ(page.body.find("<script>"), std::string::npos) << "a player's name is text, never markup";
    EXPECT_NE(page.body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_LT(page.body.find("&lt;script&gt;"), page.body.find("Player 30"));
    EXPECT_LT(page.body.find("Player 30"), page.body.find("Player 29"));

    const auto json = nlohmann::json::parse(
        pages.Handle(std::string("/leaderboards/") + kTrack, {{"format", "json"}}, 0).body);
    ASSERT_EQ(json["rows"].size(), 31u);
    for (size_t i = 0; i < json["rows"].size(); ++i) {
        const auto& row = json["rows"][i];
        EXPECT_EQ(row["rank"], i + 1);
        EXPECT_EQ(row["score"], 31000 - 1000 * static_cast<int>(i));
        // The page shows the same rows.
        EXPECT_NE(page.body.find("<td>" + LeaderboardPages::EscapeHtml(row["name"]) +
                                 "</td><td class=\"n\">" + std::to_string(row["score"].get<int>())),
                  std::string::npos)
            << row.dump();
    }

    const auto search =
        pages.Handle(std::string("/leaderboards/") + kTrack, {{"name", "player 7"}, {"format", "json"}}, 0);
    const auto found = nlohmann::json::parse(search.body)["rows"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["name"], "Player 7");
    EXPECT_EQ(found[0]["rank"], 25);

    EXPECT_EQ(pages.Handle("/leaderboards/no_such_track", {}, 0).status, 404);
}

TEST_P(LeaderboardPagesTest, ABoardIsReadOncePerCacheInterval) {
    Seed("First", 500, 1);
    LeaderboardPages pages(server.Context(), 5);
    auto rows = [&](std::int64_t nowMs) {
        return nlohmann::json::parse(
                   pages.Handle(std::string("/leaderboards/") + kTrack, {{"format", "json"}}, nowMs)
                       .body)["rows"]
            .size();
    };
    EXPECT_EQ(rows(0), 1u);
    Seed("Second", 900, 2);
    EXPECT_EQ(rows(4999), 1u) << "within the interval the cached board answers";
    EXPECT_EQ(rows(5000), 2u);
    EXPECT_EQ(pages.BoardReads(), 2);

    // A crowd arriving at once on a board never read: one of them reads it, the others wait for it.
    LeaderboardPages fresh(server.Context(), 5);
    std::vector<std::thread> crowd;
    std::vector<size_t> seen(16);
    for (size_t i = 0; i < seen.size(); ++i)
        crowd.emplace_back([&, i] {
            seen[i] = nlohmann::json::parse(
                          fresh.Handle(std::string("/leaderboards/") + kTrack, {{"format", "json"}}, 0)
                              .body)["rows"]
                          .size();
        });
    for (auto& t : crowd) t.join();
    EXPECT_EQ(fresh.BoardReads(), 1);
    for (size_t n : seen) EXPECT_EQ(n, 2u);
}

TEST_P(LeaderboardPagesTest, TheSearchFindsAPlayerByWholeNameAnywhereOnTheBoard) {
    // "Runner i" scores 10 * i: Runner 130 leads, Runner 1 is last at rank 130, far below the top 100.
    for (int i = 1; i <= 130; ++i) Seed("Runner " + std::to_string(i), 10 * i, i);
    LeaderboardPages pages(server.Context(), 5);
    auto search = [&](const std::string& name) {
        return nlohmann::json::parse(
            pages.Handle(std::string("/leaderboards/") + kTrack, {{"name", name}, {"format", "json"}}, 0)
                .body)["rows"];
    };
    for (const std::string& typed :
         {std::string("runner 1"), std::string("RUNNER 1"), std::string("ＲＵＮＮＥＲ 1")}) {
        const auto rows = search(typed);
        ASSERT_FALSE(rows.empty()) << typed;
        EXPECT_EQ(rows.back()["name"], "Runner 1") << typed;
        EXPECT_EQ(rows.back()["rank"], 130) << typed;
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_LT(rows[i - 1]["rank"], rows[i]["rank"]);
        for (const auto& row : rows) {
            const int rank = row["rank"];
            EXPECT_TRUE(rank <= 100 || row["name"] == "Runner 1")
                << "below the top only the whole name: " << row;
        }
    }
    EXPECT_EQ(search("runner 130").size(), 1u);
    EXPECT_TRUE(search("nobody here").empty());
    EXPECT_TRUE(search(std::string(300, 'a')).empty());

    const auto page = pages.Handle(std::string("/leaderboards/") + kTrack, {{"name", "runner 1"}}, 0);
    EXPECT_NE(page.body.find("<td class=\"n\">130</td><td>Runner 1</td>"), std::string::npos);
    const auto none = pages.Handle(std::string("/leaderboards/") + kTrack, {{"name", "<b>nobody</b>"}}, 0);
    EXPECT_NE(none.body.find("No player named like \"&lt;b&gt;nobody&lt;/b&gt;\" on this board."),
              std::string::npos);
}

// What a real browser makes of a page: Chromium's DOM after the page loaded (scripts on), or nothing
// when no Chromium is installed.
std::optional<std::string> BrowserDom(const std::string& url, const std::string& folder) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) return std::nullopt;
    const std::string out = folder + "/dom.html";
    const std::string command =
        "chromium --headless=new --no-sandbox --disable-gpu --user-data-dir=" + folder +
        "/chromium --dump-dom '" + url + "' >" + out + " 2>/dev/null";
    if (WEXITSTATUS(std::system(command.c_str())) != 0) return std::string();
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_P(LeaderboardPagesTest, ServedOverHttpAndRenderedByABrowser) {
    for (int i = 1; i <= 12; ++i) Seed("Player " + std::to_string(i), 100 * i, i);
    Seed("<script>document.title='owned'</script>", 5000, 20);
    // A result submitted the way the game does reaches the page too.
    const Player played = Login("page-played");
    Ok("UpdateUserTitleDisplayName", {{"DisplayName", "Played Honestly"}}, played.ticket);
    Cloud(played, "submitTrackResult",
          {{"trackIdentifier", kTrack},
           {"score", 400},
           {"maxStreak", 4},
           {"perfect", 4},
           {"good", 0},
           {"fair", 0},
           {"missed", 0}});
    auto client = Client();
    auto page = client->Get((std::string("/leaderboards/") + kTrack).c_str());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    auto json = client->Get((std::string("/leaderboards/") + kTrack + "?format=json").c_str());
    ASSERT_TRUE(json);
    const auto rows = nlohmann::json::parse(json->body)["rows"];
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const nlohmann::json& r) {
        return r["name"] == "Played Honestly" && r["score"] == 400;
    }));
    EXPECT_EQ(client->Get("/leaderboards/not_a_track")->status, 404);

    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/leaderboards/" + kTrack;
    auto dom = BrowserDom(base, dir->Path());
    if (!dom) GTEST_SKIP() << "chromium is not installed";
    ASSERT_FALSE(dom->empty()) << "chromium could not load the page";
    EXPECT_NE(dom->find("<title>Through The Mist leaderboard</title>"), std::string::npos) << "no script ran";
    EXPECT_NE(dom->find("&lt;script&gt;document.title='owned'&lt;/script&gt;"), std::string::npos);
    EXPECT_LT(dom->find("Player 12"), dom->find("Player 11"));
    auto searched = BrowserDom(base + "?name=player+7", dir->Path());
    ASSERT_TRUE(searched);
    EXPECT_NE(searched->find("<td>Player 7</td>"), std::string::npos);
    EXPECT_EQ(searched->find("<td>Player 8</td>"), std::string::npos);
}

RIFFLINE_ENGINES(LeaderboardPagesTest);

}  // namespace
}  // namespace riffline::server::test
