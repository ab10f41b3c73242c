// The title's cloud functions.
#include <climits>

#include "server/api/ServiceContext.h"
#include "server/cloud/CloudFunctionRegistry.h"
#include "server/cloud/Experience.h"
#include "server/cloud/Grading.h"
#include "server/core/Clock.h"
#include "server/data/PlayerStore.h"
#include "server/data/TitleStore.h"
#include "server/data/UserDataStore.h"
#include "server/stats/Leaderboard.h"

namespace riffline::server {

using nlohmann::json;

namespace {

const json& RequireArgs(CloudCall& call) {
    if (!call.args.is_object()) throw CloudScriptException("FunctionParameter must be an object");
    return call.args;
}

std::string ArgString(const json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_string())
        throw CloudScriptException(std::string(name) + " must be a string");
    return it->get<std::string>();
}

std::int64_t ArgInt(const json& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end() || !it->is_number_integer())
        throw CloudScriptException(std::string(name) + " must be an integer");
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX)) {
        throw CloudScriptException(std::string(name) + " is out of range");
    }
    const std::int64_t v = it->get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) throw CloudScriptException(std::string(name) + " is out of range");
    return v;
}

struct TrackResult {
    std::string trackIdentifier;
    std::int64_t score, maxStreak, perfect, good, fair, missed;
};

nlohmann::ordered_json StatsJson(const TrackResult& r, int grade) {
    // Key order of the game's Stats text form.
    nlohmann::ordered_json stats = nlohmann::ordered_json::object();
    stats["trackIdentifier"] = r.trackIdentifier;
    stats["score"] = r.score;
    stats["grade"] = grade;
    stats["maxStreak"] = r.maxStreak;
    stats["perfect"] = r.perfect;
    stats["good"] = r.good;
    stats["fair"] = r.fair;
    stats["missed"] = r.missed;
    return stats;
}

// Why a result cannot have been played, or empty when it can.
std::string ImpossibleBecause(const TrackResult& r, const grading::TrackRules& rules) {
    if (r.score < 0 || r.maxStreak < 0 || r.perfect < 0 || r.good < 0 || r.fair < 0 || r.missed < 0) {
        return "negative values";
    }
    const std::int64_t hits = r.perfect + r.good + r.fair;
    if (hits + r.missed > rules.noteCount) return "more judged notes than the track has";
    if (r.maxStreak > hits) return "a streak longer than the hits";
    if (r.score > rules.scoreCeiling) return "a score above the track's maximum";
    if (r.score > grading::ReachableScore(rules, {r.maxStreak, r.perfect, r.good, r.fair})) {
        return "a score above what its judged notes allow";
    }
    return {};
}

// The shortest time between two results of the track, in milliseconds: no play is faster than the track.
std::int64_t ResultIntervalMs(const grading::TrackRules& rules, const ServerOptions& options) {
    if (options.resultIntervalFactor <= 0 || rules.lengthSeconds <= 0) return 0;
    return static_cast<std::int64_t>(rules.lengthSeconds * options.resultIntervalFactor * 1000.0);
}

// Why a result comes too soon after the player's last accepted one of the track, or empty.
std::string TooSoonBecause(storage::Session& s, const std::string& playerId, const std::string& track,
                           std::int64_t intervalMs, std::int64_t nowMs) {
    if (intervalMs <= 0) return {};
    auto rows = s.Query("SELECT submitted_at FROM track_results WHERE player_id = $1 AND track = $2",
                        {playerId, track});
    if (!rows.empty() && nowMs - rows[0].Int(0) < intervalMs)
        return "a second result of the track within its length";
    return {};
}

void RecordSubmission(storage::Session& s, const std::string& playerId, const std::string& track,
                      std::int64_t nowMs) {
    s.Execute(
        "INSERT INTO track_results (player_id, track, submitted_at) VALUES ($1, $2, $3)"
        " ON CONFLICT (player_id, track) DO UPDATE SET submitted_at = excluded.submitted_at",
        {playerId, track, nowMs});
}

json SubmitTrackResult(CloudCall& call) {
    const json& args = RequireArgs(call);
    TrackResult r{ArgString(args, "trackIdentifier"),
                  ArgInt(args, "score"),
                  ArgInt(args, "maxStreak"),
                  ArgInt(args, "perfect"),
                  ArgInt(args, "good"),
                  ArgInt(args, "fair"),
                  ArgInt(args, "missed")};
    if (r.trackIdentifier.empty() || r.trackIdentifier.size() > 100)
        throw CloudScriptException("unknown track");
    json answer;
    std::string refusal;
    call.services.db->Write([&](storage::Session& s) {
        refusal.clear();
        storage::LockPlayerRow(s, call.playerId);
        const auto entry = title::GetDataValue(s, "track_" + r.trackIdentifier);
        if (!entry) throw CloudScriptException("unknown track " + r.trackIdentifier);
        const auto rules = grading::ParseTrackEntry(*entry);
        if (!rules)
            throw CloudScriptException("the title data of track " + r.trackIdentifier + " is incomplete");
        const std::int64_t now = NowMs();
        refusal = ImpossibleBecause(r, *rules);
        if (refusal.empty()) {
            refusal = TooSoonBecause(s, call.playerId, r.trackIdentifier,
                                     ResultIntervalMs(*rules, call.services.options), now);
        }
        if (!refusal.empty()) {
            // Nothing of the result is kept; only the player is marked.
            players::AddTag(s, call.playerId, "cheater");
            return;
        }
        const int grade = grading::GradeOf(r.score, rules->thresholds);
        const std::string key = "stats_" + r.trackIdentifier;
        bool isNewBest = true;
        if (auto previous = userdata::Get(s, call.playerId, userdata::Kind::USER, key)) {
            auto old = json::parse(previous->value, nullptr, false);
            if (old.is_object() && old.contains("score") && old["score"].is_number_integer()) {
                isNewBest = r.score > old["score"].get<std::int64_t>();
            }
        }
        const nlohmann::ordered_json stats = StatsJson(r, grade);
        if (isNewBest) {
            userdata::Put(s, call.playerId, userdata::Kind::USER, key, stats.dump(), "Public");
            leaderboard::UpdateBest(s, leaderboard::TrackStatisticName(r.trackIdentifier), call.playerId, r.score, now);
        }
        RecordSubmission(s, call.playerId, r.trackIdentifier, now);
        // Experience once per accepted result, and so at most once per track per interval.
        experience::Grant(s, call.playerId, experience::ForResult(r.perfect, r.good, r.fair));
        answer = json::object();
        answer["isNewHighestScore"] = isNewBest;
        for (auto it = stats.begin(); it != stats.end(); ++it) answer[it.key()] = it.value();
    });
    if (!refusal.empty()) {
        call.Log("result refused: " + refusal);
        throw CloudScriptException("result refused: " + refusal);
    }
    call.Log("result accepted", {{"trackIdentifier", r.trackIdentifier}, {"score", r.score}});
    return answer;
}

json GetPlayerStats(CloudCall& call) {
    const json& args = RequireArgs(call);
    const std::string playerId = ArgString(args, "playfabId");
    const std::string key = ArgString(args, "statsKey");
    // Only best results may be read this way: any other key could be a player's private data.
    if (key.rfind("stats_", 0) != 0 || key.size() > 128)
        throw CloudScriptException("statsKey must be a stats_ key");
    json result = json::object();
    call.services.db->Read([&](storage::Session& s) {
        if (!players::Exists(s, playerId)) throw CloudScriptException("no such player");
        if (auto record = userdata::Get(s, playerId, userdata::Kind::USER, key)) {
            auto parsed = json::parse(record->value, nullptr, false);
            if (parsed.is_object()) result = parsed;
        }
    });
    return result;
}

json AddTag(CloudCall& call) {
    const std::string tag = ArgString(RequireArgs(call), "tag");
    if (!players::IsValidTag(tag))
        throw CloudScriptException("a tag is 1 to 64 letters, digits, '_', '-' or '.'");
    call.services.db->Write([&](storage::Session& s) { players::AddTag(s, call.playerId, tag); });
    return {{"tag", tag}};
}

json HelloWorld(CloudCall& call) {
    std::string input = "World";
    if (call.args.is_object() && call.args.contains("inputValue") && call.args["inputValue"].is_string()) {
        input = call.args["inputValue"].get<std::string>();
    }
    const std::string message = "Hello " + input + "!";
    call.Log(message);
    return {{"messageValue", message}};
}

json GrantExpTest(CloudCall& call) {
    json level;
    call.services.db->Write([&](storage::Session& s) {
        storage::LockPlayerRow(s, call.playerId);
        level = experience::Grant(s, call.playerId, 100);
    });
    return level;
}

}  // namespace

void RegisterTitleFunctions(CloudFunctionRegistry& registry) {
    registry.Register("submitTrackResult", SubmitTrackResult);
    registry.Register("getPlayerStats", GetPlayerStats);
    registry.Register("addTag", AddTag);
    registry.Register("helloWorld", HelloWorld);
    registry.Register("grantExpTest", GrantExpTest);
}

}  // namespace riffline::server
