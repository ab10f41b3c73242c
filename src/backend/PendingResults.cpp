#include "backend/PendingResults.h"

#include <nlohmann/json.hpp>

#include "backend/BackendAPI.h"
#include "core/SaveData.h"
#include "core/Stats.h"
#include "engine/app/Log.h"
#include "engine/net/Json.h"

namespace {

// Results sent by SubmitAll whose answer has not come yet, so that a second call does not send them again.
std::vector<SubmitTrackResultData>& InFlight() {
    static std::vector<SubmitTrackResultData> inFlight;
    return inFlight;
}

bool Same(const SubmitTrackResultData& a, const SubmitTrackResultData& b) {
    return a.trackIdentifier == b.trackIdentifier && a.score == b.score && a.maxStreak == b.maxStreak &&
           a.perfect == b.perfect && a.good == b.good && a.fair == b.fair && a.missed == b.missed;
}

nlohmann::json ToJson(const SubmitTrackResultData& r) {
    return {{"trackIdentifier", r.trackIdentifier},
            {"score", r.score},
            {"maxStreak", r.maxStreak},
            {"perfect", r.perfect},
            {"good", r.good},
            {"fair", r.fair},
            {"missed", r.missed}};
}

SubmitTrackResultData FromJson(const nlohmann::json& j) {
    SubmitTrackResultData r;
    r.trackIdentifier = j.at("trackIdentifier").get<std::string>();
    r.score = j.at("score").get<int32_t>();
    r.maxStreak = j.at("maxStreak").get<int32_t>();
    r.perfect = j.at("perfect").get<int32_t>();
    r.good = j.at("good").get<int32_t>();
    r.fair = j.at("fair").get<int32_t>();
    r.missed = j.at("missed").get<int32_t>();
    return r;
}

void Save(const std::vector<SubmitTrackResultData>& queue) {
    nlohmann::json list = nlohmann::json::array();
    for (const SubmitTrackResultData& r : queue) list.push_back(ToJson(r));
    SaveData::Store().SaveString(PendingResults::SAVE_KEY, list.dump());
}

void RemoveInFlight(const SubmitTrackResultData& result) {
    auto& inFlight = InFlight();
    for (auto it = inFlight.begin(); it != inFlight.end(); ++it) {
        if (Same(*it, result)) {
            inFlight.erase(it);
            return;
        }
    }
}

// Keeps the graded record of an answered result when the backend calls it a new best.
void KeepGradedBest(const SubmitTrackResultData& result, const ExecuteCloudScriptResult& answer) {
    const nlohmann::json& graded = answer.FunctionResult;
    if (!graded.is_object() || !graded.value("isNewHighestScore", false)) return;
    SaveData::Store().SaveString("stats_" + result.trackIdentifier, Stats::FromJson(graded.dump()).ToJson());
}

}  // namespace

void PendingResults::Add(const SubmitTrackResultData& result) {
    if (!SaveData::IsOpen()) return;
    std::vector<SubmitTrackResultData> queue = Load();
    queue.push_back(result);
    Save(queue);
    engine::Log::Info("The result of " + result.trackIdentifier + " is kept to be submitted later (" +
                      std::to_string(queue.size()) + " waiting)");
}

bool PendingResults::Remove(const SubmitTrackResultData& result) {
    if (!SaveData::IsOpen()) return false;
    std::vector<SubmitTrackResultData> queue = Load();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Same(*it, result)) {
            queue.erase(it);
            Save(queue);
            return true;
        }
    }
    return false;
}

std::vector<SubmitTrackResultData> PendingResults::Load() {
    std::vector<SubmitTrackResultData> queue;
    if (!SaveData::IsOpen()) return queue;
    const std::string text = SaveData::Store().LoadString(SAVE_KEY, "[]");
    try {
        const nlohmann::json list = nlohmann::json::parse(text);
        for (const nlohmann::json& entry : list) queue.push_back(FromJson(entry));
    } catch (const nlohmann::json::exception& e) {
        engine::Log::Error(std::string("The results waiting to be submitted cannot be read: ") + e.what());
        queue.clear();
    }
    return queue;
}

void PendingResults::SubmitAll(std::function<void()> onSettled) {
    for (const SubmitTrackResultData& result : Load()) {
        bool sending = false;
        for (const SubmitTrackResultData& r : InFlight()) sending = sending || Same(r, result);
        if (sending) continue;
        InFlight().push_back(result);
        engine::Log::Info("Submitting the earlier result of " + result.trackIdentifier);
        BackendAPI::SubmitTrackResult(
            result,
            [result, onSettled](const ExecuteCloudScriptResult& answer) {
                RemoveInFlight(result);
                if (answer.Error) {
                    engine::Log::Warning("The earlier result of " + result.trackIdentifier +
                                         " was refused: " + answer.Error->Message + "; it stays queued");
                } else if (SaveData::IsOpen()) {
                    Remove(result);
                    KeepGradedBest(result, answer);
                    engine::Log::Info("The earlier result of " + result.trackIdentifier +
                                      " was submitted and graded");
                }
                if (onSettled) onSettled();
            },
            [result, onSettled](const PlayFabError& error) {
                RemoveInFlight(result);
                engine::Log::Warning("The earlier result of " + result.trackIdentifier +
                                     " is still not submitted: " + error.GenerateErrorReport());
                if (onSettled) onSettled();
            });
    }
}
