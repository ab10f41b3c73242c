#include "gameplay/ScoreManager.h"

#include <cmath>
#include <limits>
#include <optional>

#include "backend/BackendAPI.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/net/Analytics.h"
#include "engine/net/Json.h"
#include "engine/time/Time.h"
#include "gameplay/Conductor.h"
#include "records/Track.h"

namespace {
engine::Ref<ScoreManager> instance;
constexpr double HOLD_POINTS_PER_SECOND = 100;

// Reads the answer of "submitTrackResult" in the order the handling needs it. Nothing when a key is
// missing or holds another type: the handling stops there.
struct SubmitAnswer {
    bool isNewHighestScore = false;
    Stats stats;
};

std::optional<SubmitAnswer> ReadSubmitAnswer(const nlohmann::json& answer, std::string& problem) {
    using engine::Json;
    SubmitAnswer out;
    std::optional<bool> isNew = Json::GetBool(answer, "isNewHighestScore");
    if (!isNew) {
        problem = "\"isNewHighestScore\" is not a boolean";
        return std::nullopt;
    }
    out.isNewHighestScore = *isNew;
    const nlohmann::json* track = Json::Find(answer, "trackIdentifier");
    if (!track) {
        problem = "\"trackIdentifier\" is missing";
        return std::nullopt;
    }
    out.stats.trackIdentifier = track->is_string() ? track->get<std::string>() : Json::Dump(*track);
    struct Field {
        const char* key;
        int32_t* target;
    };
    const Field fields[] = {{"score", &out.stats.score},         {"grade", &out.stats.grade},
                            {"maxStreak", &out.stats.maxStreak}, {"perfect", &out.stats.perfect},
                            {"good", &out.stats.good},           {"fair", &out.stats.fair},
                            {"missed", &out.stats.missed}};
    for (const Field& field : fields) {
        std::optional<int64_t> value = Json::GetInt64(answer, field.key);
        if (!value) {
            problem = std::string("\"") + field.key + "\" is not an integer";
            return std::nullopt;
        }
        // The low 32 bits, as a 64-bit integer narrowed to 32.
        *field.target =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(*value) & 0xffffffffu));
    }
    return out;
}

void HandleSubmitAnswer(const std::string& trackIdentifier, const ExecuteCloudScriptResult& result,
                        const std::shared_ptr<Quillon::SO::GameEvent>& scoreUploadedEvent) {
    const std::string text = engine::Json::Dump(result.FunctionResult);
    engine::Log::Info("SubmitTrackResult: Success. trackId: " + trackIdentifier);
    engine::Log::Info("SubmitTrackResult JSON response:\n" + text);
    if (result.Error) {
        engine::Log::Warning("SubmitTrackResult: the function reported " + result.Error->Error + ": " +
                             result.Error->Message);
    }
    std::string problem = "the function's result is not a JSON object";
    std::optional<nlohmann::json> answer = engine::Json::ParseObject(text);
    std::optional<SubmitAnswer> read = answer ? ReadSubmitAnswer(*answer, problem) : std::nullopt;
    if (!read) {
        engine::Log::Warning("SubmitTrackResult: " + problem + "; the result is not kept");
        return;
    }
    GameManager* shell = GameManager::Instance();
    if (shell) shell->trackStats = read->stats;
    if (read->isNewHighestScore) {
        if (shell) shell->isNewHighestScore = true;
        const std::string json = read->stats.ToJson();
        engine::Log::Info("stats json: " + json);
        if (SaveData::IsOpen()) SaveData::Store().SaveString("stats_" + trackIdentifier, json);
    } else if (shell) {
        shell->isNewHighestScore = false;
    }
    engine::Log::Info("Server track identifier: " + read->stats.trackIdentifier);
    if (scoreUploadedEvent) scoreUploadedEvent->Raise();
}

}  // namespace

ScoreManager* ScoreManager::Instance() { return instance.Get(); }

void ScoreManager::Awake() {
    if (!instance) instance = this;
    score = 0.0f;
    streak = 0;
    multiplier = 1;
    fair = 0;
    good = 0;
    perfect = 0;
    missed = 0;
}

void ScoreManager::Start() {
    if (GameManager* shell = GameManager::Instance()) gameRuleSetting = shell->gameRuleSetting;
}

int32_t ScoreManager::RoundedPoints(float curve, int32_t m) {
    const float points = (curve * 100.0f) * static_cast<float>(m);
    // nearbyint follows the default rounding mode, round-half-to-even.
    return static_cast<int32_t>(std::nearbyint(points));
}

int32_t ScoreManager::MultiplierForStreak(int32_t s) {
    if (s >= 64) return 4;
    if (s >= 16) return 3;
    if (s >= 8) return 2;
    return 1;
}

float ScoreManager::GetPrecisionMultiplier(float precisionOffset) const {
    return gameRuleSetting.ScoreMultiplierEquation(precisionOffset);
}

void ScoreManager::AddScore(float precisionOffset) {
    lastPrecision = precisionOffset;
    if (precisionOffset <= gameRuleSetting.perfectLimit) {
        perfect = perfect.value() + 1;
    } else if (precisionOffset <= gameRuleSetting.goodLimit) {
        good = good.value() + 1;
    } else {
        fair = fair.value() + 1;
    }
    const int32_t m = isActivatedSpecial ? specialMultiplier : multiplier.value();
    addedScore = RoundedPoints(GetPrecisionMultiplier(precisionOffset), m);
    score = score.value() + static_cast<float>(addedScore);
    AddStreak();
    if (updateScoreEvent) updateScoreEvent->Raise();
}

int32_t ScoreManager::HoldPoints(double heldSeconds) {
    // A hair of tolerance so a hold of exactly 0.5 s counts 50 points despite binary fractions.
    return heldSeconds > 0 ? static_cast<int32_t>(std::floor(heldSeconds * HOLD_POINTS_PER_SECOND + 1e-6)) : 0;
}

void ScoreManager::AddScoreContinuously(double fromHeldSeconds, double toHeldSeconds) {
    const int32_t points = HoldPoints(toHeldSeconds) - HoldPoints(fromHeldSeconds);
    if (points > 0) score = score.value() + static_cast<float>(points);
}

void ScoreManager::AddStreak() {
    streak = streak.value() + 1;
    if (streak.value() > maxStreak_) maxStreak_ = streak.value();
    const int32_t old = multiplier.value();
    multiplier = MultiplierForStreak(streak.value());
    if (multiplier.value() != old && !isActivatedSpecial && multiplierChangeEvent) multiplierChangeEvent->Raise();
}

void ScoreManager::ResetStreak() {
    if (isActivatedSpecial) return;
    const int32_t old = multiplier.value();
    streak = 0;
    multiplier = 1;
    if (old != 1 && multiplierChangeEvent) multiplierChangeEvent->Raise();
}

void ScoreManager::IncrementMissedNote() { missed = missed.value() + 1; }

void ScoreManager::ActivateSpecial() {
    isActivatedSpecial = true;
    engine::StartRoutine(this, EndSpecial());
}

engine::Routine ScoreManager::EndSpecial() {
    co_await engine::WaitForSeconds{10.0f};
    isActivatedSpecial = false;
    if (multiplierChangeEvent) multiplierChangeEvent->Raise();
}

int32_t ScoreManager::ScoreForUpload(float value) {
    if (std::isnan(value)) return 0;
    const double cut = std::trunc(static_cast<double>(value));
    if (cut >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (cut <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(cut);
}

void ScoreManager::UploadScore() {
    engine::Log::Info("Begin to upload track result");
    std::shared_ptr<const Track> track;
    if (selectedTrackSource) {
        track = selectedTrackSource();
    } else if (Vellum::Music::Conductor* conductor = Vellum::Music::Conductor::Instance()) {
        track = conductor->SelectedTrack();
    }
    if (!track) {
        engine::Log::Error("UploadScore: no track is selected; the result is not sent");
        return;
    }
    const std::string trackIdentifier = track->identifier;

    SubmitTrackResultData data;
    data.trackIdentifier = trackIdentifier;
    data.score = ScoreForUpload(score.value());
    data.maxStreak = maxStreak_;
    data.perfect = perfect.value();
    data.good = good.value();
    data.fair = fair.value();
    data.missed = missed.value();

    const bool saveOpen = SaveData::IsOpen();
    const std::string playerId = saveOpen ? SaveData::Store().LoadString(ToKey(PersistIdentifier::PLAYFAB_ID), "") : "";
    nlohmann::ordered_json parameters;
    parameters["playerId"] = playerId;
    parameters["trackIdentifier"] = trackIdentifier;
    parameters["world"] = track->world ? track->world->worldId : std::string();
    engine::Analytics::CustomEvent("CompleteTrack", parameters);

    if (saveOpen) {
        engine::SaveStore& save = SaveData::Store();
        const std::string_view rateUs = ToKey(PersistIdentifier::RATE_US_COUNT);
        save.SaveInt(rateUs, save.LoadInt(rateUs, 0) + 1);
    }

    // The answer may come after this component is gone: it needs only the identifier and the channel.
    BackendAPI::SubmitTrackResult(
        data,
        [trackIdentifier, event = scoreUploadedEvent](const ExecuteCloudScriptResult& result) {
            HandleSubmitAnswer(trackIdentifier, result, event);
        },
        [](const PlayFabError& error) { engine::Log::Error(error.GenerateErrorReport()); });
}
