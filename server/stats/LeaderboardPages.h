// The public leaderboard pages riffline-server serves to browsers: GET /leaderboards lists the title's
// tracks, GET /leaderboards/{track} shows its top 100 (rank, name, score, grade) with a name search, as
// small server-rendered HTML with one inline stylesheet, no script and no external asset; `?format=json`
// answers the same data. Every player-written text is escaped. A track's board is read at most once per
// cache interval, so a crowd of readers costs the database one query per interval.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace riffline::server {

struct ServiceContext;

class LeaderboardPages {
public:
    struct Reply {
        int status = 200;
        std::string contentType;
        std::string body;
    };
    struct Row {
        std::int64_t rank = 0;  // 1-based
        std::string name;
        std::int64_t score = 0;
        std::string grade;
    };

    LeaderboardPages(ServiceContext& services, int cacheSeconds);

    // `path` is "/leaderboards" or "/leaderboards/{track}"; `query` the decoded query parameters
    // ("format" = "json", "name" = a search).
    Reply Handle(const std::string& path, const std::map<std::string, std::string>& query,
                 std::int64_t nowMs);

    static std::string EscapeHtml(const std::string& text);
    // Reads of a board from the database so far.
    std::int64_t BoardReads() const { return boardReads_; }

    // The longest search, in bytes, that is looked for; names are far shorter.
    static constexpr std::size_t MAX_SEARCH_BYTES = 200;

private:
    struct Cached {
        std::int64_t expiresAtMs = 0;
        std::vector<Row> rows;
        bool loaded = false;
        bool refreshing = false;  // one reader is reading it from the database
    };
    // The title's track ids, read at most once per cache interval like the boards.
    std::vector<std::string> TrackIds(std::int64_t nowMs);
    std::vector<Row> TopRows(const std::string& trackId, std::int64_t nowMs);
    std::vector<Row> ReadTopRows(const std::string& trackId);
    // The player whose whole name `search` is, anywhere on the track's board.
    std::optional<Row> NamedRow(const std::string& trackId, const std::string& search);
    // A board entry as the page shows it, graded by the track's thresholds.
    static Row MakeRow(std::int64_t position, const std::string* name, std::int64_t score,
                       const std::optional<std::string>& rulesEntry);
    Reply TrackList(bool json, std::int64_t nowMs);
    Reply Board(const std::string& trackId, const std::string& search, bool json, std::int64_t nowMs);

    ServiceContext& services_;
    std::int64_t cacheMs_;
    std::mutex mutex_;
    std::condition_variable boardRead_;
    std::map<std::string, Cached> boards_;
    std::atomic<std::int64_t> boardReads_{0};
    std::int64_t trackIdsExpireAtMs_ = -1;
    std::vector<std::string> trackIds_;
};

}  // namespace riffline::server
