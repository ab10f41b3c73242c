#include "server/stats/LeaderboardPages.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/api/ServiceContext.h"
#include "server/auth/DisplayNames.h"
#include "server/cloud/Grading.h"
#include "server/data/TitleStore.h"
#include "server/stats/Leaderboard.h"

namespace riffline::server {

namespace {

constexpr int kBoardSize = 100;
constexpr const char* kTrackPrefix = "track_";

const char* GradeText(int grade) {
    static const char* const kGrades[] = {"D", "C", "B", "A", "S", "SS"};
    return grade >= 0 && grade <= 5 ? kGrades[grade] : "D";
}

// Case-folded, so a search for "riffer" finds "RIFFER" and "Riffer" in any script.
std::string Folded(const std::string& text) {
    std::string out;
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(out);
    return out;
}

// A track id as people read it: "through_the_mist" -> "Through The Mist".
std::string Readable(const std::string& id) {
    std::string out;
    bool start = true;
    for (char c : id) {
        if (c == '_') {
            out.push_back(' ');
            start = true;
            continue;
        }
        out.push_back(start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c);
        start = false;
    }
    return out;
}

const char* kStyle =
    "body{margin:0;background:#121014;color:#ece6dc;font:16px/1.5 'DejaVu Sans',sans-serif}"
    "main{max-width:760px;margin:0 auto;padding:24px}"
    "h1{color:#e0453a;letter-spacing:.04em;margin:0 0 16px}"
    "a{color:#f0b060}table{width:100%;border-collapse:collapse}"
    "th,td{padding:6px 10px;text-align:left;border-bottom:1px solid #3a3238}"
    "th{color:#bfb6aa;font-weight:600}.n{text-align:right;font-variant-numeric:tabular-nums}"
    "tr.hit td{background:#3a2020}form{margin:0 0 16px}"
    "input{background:#1f1b22;color:#ece6dc;border:1px solid #5a4e52;padding:6px 8px}"
    "button{background:#8c1c13;color:#fff;border:0;padding:7px 14px}ul{padding-left:20px}";

std::string Page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\"><title>" +
           LeaderboardPages::EscapeHtml(title) + "</title><style>" + kStyle + "</style></head><body><main>" +
           body + "</main></body></html>\n";
}

// Percent-encodes a path segment (track ids are plain names, but a link is built safely all the same).
std::string UrlSegment(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.')
            out.push_back(static_cast<char>(c));
        else
            out += std::string("%") + hex[c >> 4] + hex[c & 15];
    }
    return out;
}

}  // namespace

LeaderboardPages::LeaderboardPages(ServiceContext& services, int cacheSeconds)
    : services_(services), cacheMs_(std::max(0, cacheSeconds) * 1000LL) {}

std::string LeaderboardPages::EscapeHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

std::vector<std::string> LeaderboardPages::TrackIds(std::int64_t nowMs) {
    {
        std::lock_guard lock(mutex_);
        if (trackIdsExpireAtMs_ > nowMs) return trackIds_;
    }
    std::vector<std::string> ids;
    services_.db->Read([&](storage::Session& s) {
        for (const auto& [key, value] : title::GetData(s, std::nullopt))
            if (key.rfind(kTrackPrefix, 0) == 0)
                ids.push_back(key.substr(std::char_traits<char>::length(kTrackPrefix)));
    });
    std::lock_guard lock(mutex_);
    trackIds_ = ids;
    trackIdsExpireAtMs_ = nowMs + cacheMs_;
    return ids;
}

LeaderboardPages::Row LeaderboardPages::MakeRow(std::int64_t position, const std::string* name,
                                                std::int64_t score,
                                                const std::optional<std::string>& rulesEntry) {
    const auto rules = rulesEntry ? grading::ParseTrackEntry(*rulesEntry) : std::nullopt;
    Row row;
    row.rank = position + 1;
    row.name = name ? *name : "Unnamed player";
    row.score = score;
    row.grade = rules ? GradeText(grading::GradeOf(score, rules->thresholds)) : "";
    return row;
}

std::vector<LeaderboardPages::Row> LeaderboardPages::ReadTopRows(const std::string& trackId) {
    ++boardReads_;
    std::vector<Row> rows;
    services_.db->Read([&](storage::Session& s) {
        const auto entry = title::GetDataValue(s, kTrackPrefix + trackId);
        for (const leaderboard::Entry& e :
             leaderboard::Page(s, leaderboard::TrackStatisticName(trackId), 0, kBoardSize))
            rows.push_back(
                MakeRow(e.position, e.player.displayName ? &*e.player.displayName : nullptr, e.value, entry));
    });
    return rows;
}

std::vector<LeaderboardPages::Row> LeaderboardPages::TopRows(const std::string& trackId, std::int64_t nowMs) {
    std::unique_lock lock(mutex_);
    Cached& board = boards_[trackId];  // map nodes stay where they are while others are added
    for (;;) {
        if (board.loaded && board.expiresAtMs > nowMs) return board.rows;
        if (!board.refreshing) break;
        // Another reader is reading it: the board kept so far answers, or on its first read the new one.
        if (board.loaded) return board.rows;
        boardRead_.wait(lock);
    }
    board.refreshing = true;
    lock.unlock();
    std::vector<Row> rows;
    try {
        rows = ReadTopRows(trackId);
    } catch (...) {
        lock.lock();
        board.refreshing = false;
        boardRead_.notify_all();
        throw;
    }
    lock.lock();
    board.rows = rows;
    board.loaded = true;
    board.expiresAtMs = nowMs + cacheMs_;
    board.refreshing = false;
    boardRead_.notify_all();
    return rows;
}

std::optional<LeaderboardPages::Row> LeaderboardPages::NamedRow(const std::string& trackId,
                                                                const std::string& search) {
    if (search.empty() || search.size() > MAX_SEARCH_BYTES) return std::nullopt;
    const auto key = names::KeyOf(search);
    if (!key) return std::nullopt;
    std::optional<Row> row;
    services_.db->Read([&](storage::Session& s) {
        const auto found = leaderboard::FindByNameKey(s, leaderboard::TrackStatisticName(trackId), *key);
        if (!found) return;
        row = MakeRow(found->position, found->player.displayName ? &*found->player.displayName : nullptr,
                      found->value, title::GetDataValue(s, kTrackPrefix + trackId));
    });
    return row;
}

LeaderboardPages::Reply LeaderboardPages::Handle(const std::string& path,
                                                 const std::map<std::string, std::string>& query,
                                                 std::int64_t nowMs) {
    const auto format = query.find("format");
    const bool json = format != query.end() && format->second == "json";
    const std::string prefix = "/leaderboards";
    if (path == prefix || path == prefix + "/") return TrackList(json, nowMs);
    if (path.rfind(prefix + "/", 0) != 0) return {404, "text/plain; charset=utf-8", "not found\n"};
    const std::string trackId = path.substr(prefix.size() + 1);
    const auto name = query.find("name");
    return Board(trackId, name == query.end() ? "" : name->second, json, nowMs);
}

LeaderboardPages::Reply LeaderboardPages::TrackList(bool json, std::int64_t nowMs) {
    const std::vector<std::string> ids = TrackIds(nowMs);
    if (json) {
        nlohmann::json tracks = nlohmann::json::array();
        for (const std::string& id : ids) tracks.push_back({{"track", id}, {"title", Readable(id)}});
        return {200, "application/json", nlohmann::json{{"tracks", tracks}}.dump()};
    }
    std::string body = "<h1>Leaderboards</h1><ul>";
    for (const std::string& id : ids)
        body += "<li><a href=\"/leaderboards/" + EscapeHtml(UrlSegment(id)) + "\">" +
                EscapeHtml(Readable(id)) + "</a></li>";
    body += "</ul>";
    return {200, "text/html; charset=utf-8", Page("Leaderboards", body)};
}

LeaderboardPages::Reply LeaderboardPages::Board(const std::string& trackId, const std::string& search,
                                                bool json, std::int64_t nowMs) {
    const std::vector<std::string> ids = TrackIds(nowMs);
    if (std::find(ids.begin(), ids.end(), trackId) == ids.end())
        return {404, json ? "application/json" : "text/html; charset=utf-8",
                json ? nlohmann::json{{"error", "unknown track"}}.dump()
                     : Page("Unknown track",
                            "<h1>Unknown track</h1><p><a href=\"/leaderboards\">All tracks</a></p>")};
    const std::vector<Row> rows = TopRows(trackId, nowMs);
    const std::string folded = search.size() > MAX_SEARCH_BYTES ? std::string() : Folded(search);
    auto matches = [&](const Row& r) {
        return !folded.empty() && Folded(r.name).find(folded) != std::string::npos;
    };
    // What the search found: names within the top 100 by part, and the player of that whole name anywhere.
    std::vector<Row> found;
    if (!search.empty()) {
        for (const Row& r : rows)
            if (matches(r)) found.push_back(r);
        if (auto named = NamedRow(trackId, search)) {
            const bool listed =
                std::any_of(found.begin(), found.end(), [&](const Row& r) { return r.rank == named->rank; });
            if (!listed) found.push_back(*named);
        }
        std::sort(found.begin(), found.end(), [](const Row& a, const Row& b) { return a.rank < b.rank; });
    }
    const std::vector<Row>& shown = search.empty() ? rows : found;
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const Row& r : shown)
            list.push_back({{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"grade", r.grade}});
        return {200, "application/json",
                nlohmann::json{{"track", trackId}, {"title", Readable(trackId)}, {"rows", list}}.dump()};
    }
    std::string body =
        "<p><a href=\"/leaderboards\">All tracks</a></p><h1>" + EscapeHtml(Readable(trackId)) + "</h1>";
    body +=
        "<form method=\"get\"><input type=\"search\" name=\"name\" placeholder=\"Find a player\" value=\"" +
        EscapeHtml(search) + "\"> <button type=\"submit\">Search</button></form>";
    std::string table =
        "<table><thead><tr><th class=\"n\">Rank</th><th>Player</th><th "
        "class=\"n\">Score</th><th>Grade</th></tr></thead><tbody>";
    for (const Row& r : shown) {
        table += std::string("<tr") + (search.empty() ? "" : " class=\"hit\"") + "><td class=\"n\">" +
                 std::to_string(r.rank) + "</td><td>" + EscapeHtml(r.name) + "</td><td class=\"n\">" +
                 std::to_string(r.score) + "</td><td>" + EscapeHtml(r.grade) + "</td></tr>";
    }
    table += "</tbody></table>";
    if (rows.empty())
        body += "<p>No scores yet.</p>";
    else if (!search.empty() && found.empty())
        body += "<p>No player named like \"" + EscapeHtml(search) + "\" on this board.</p>";
    else
        body += table;
    return {200, "text/html; charset=utf-8", Page(Readable(trackId) + " leaderboard", body)};
}

}  // namespace riffline::server
