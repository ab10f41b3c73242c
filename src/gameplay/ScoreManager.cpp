/*
 * Keeps the score, streak and judgement counts of one play and settles its result at the end. Hits
 * and holds change the shared values, and events tell the displays to read them. UploadScore then
 * takes one of three ways: practice and the player's own tracks finish on the device, while other
 * results go to the backend and wait for an answer, an error or a timeout. Whichever comes first
 * sets finished_, fills the shell's result and raises scoreUploadedEvent. Answers carry a play
 * number, so one for an earlier play cannot end the running one.
 */
#include "gameplay/ScoreManager.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "backend/BackendAPI.h"
#include "backend/PendingResults.h"
#include "content/OwnTracks.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/net/Analytics.h"
#include "engine/net/Json.h"
#include "engine/time/Time.h"
#include "gameplay/Conductor.h"
#include "gameplay/replay/ReplayRecorder.h"
#include "records/Track.h"
#include "gameplay/rules/Grading.h"
#include "gameplay/rules/Judgement.h"
#include "gameplay/rules/Scoring.h"
#include "gameplay/rules/StreakState.h"
#include "records/Track.h"

namespace {
engine::Ref<ScoreManager> instance;
constexpr double SPECIAL_SECONDS = 10.0;  // how long the special mode lasts

// Reads the answer of "submitTrackResult" in the order the handling needs it. Nothing when a key is
// missing or holds another type: the handling stops there.
struct SubmitAnswer {
    bool isNewHighestScore = false;
    Stats stats;
};

// Names the first unusable key in `problem`. On failure the partly filled `out` is dropped, so
// callers never see half an answer.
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
    // An identifier that is not a string is accepted as its JSON text. It is not used for the save
    // key, which comes from the submitted result.
    out.stats.trackIdentifier = track->is_string() ? track->get<std::string>() : Json::Dump(*track);
    struct Field {
        const char* key;
        int32_t* target;
    };
    const Field fields[] = {{"score", &out.stats.score},         {"grade", &out.stats.grade},
                            {"maxStreak", &out.stats.maxStreak}, {"perfect", &out.stats.perfect},
                            {"good", &out.stats.good},           {"fair", &out.stats.fair},
                            {"missed", &out.stats.missed}};
    // A value too wide for the field is not refused: 4294967301, which is 2^32 + 5, is stored as
    // 5.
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

// Reads the function's result; nothing (logged) when it is unusable.
std::optional<SubmitAnswer> ReadAnswer(const std::string& trackIdentifier,
                                       const ExecuteCloudScriptResult& result) {
    // Turned into text before any check, so the log holds the response even when it cannot be
    // used.
    const std::string text = engine::Json::Dump(result.FunctionResult);
    engine::Log::Info("SubmitTrackResult: Success. trackId: " + trackIdentifier);
    engine::Log::Info("SubmitTrackResult JSON response:\n" + text);
    // A reported error is only logged; whether the answer counts depends on the reading below.
    if (result.Error) {
        engine::Log::Warning("SubmitTrackResult: the function reported " + result.Error->Error + ": " +
                             result.Error->Message);
    }
    // This wording stands when no object can be parsed; otherwise ReadSubmitAnswer replaces it
    // with the key that failed.
    std::string problem = "the function's result is not a JSON object";
    std::optional<nlohmann::json> answer = engine::Json::ParseObject(text);
    std::optional<SubmitAnswer> read = answer ? ReadSubmitAnswer(*answer, problem) : std::nullopt;
    if (!read) engine::Log::Warning("SubmitTrackResult: " + problem + "; the result is not kept");
    return read;
}

// Overwrites the stored result without comparing, so the caller must already know that this one is
// a best. With no save open it only logs.
void KeepBest(const std::string& trackIdentifier, const Stats& stats) {
    const std::string json = stats.ToJson();
    engine::Log::Info("stats json: " + json);
    if (SaveData::IsOpen()) SaveData::Store().SaveString("stats_" + trackIdentifier, json);
}

// The one running play whose answers count; every ScoreManager is one play.
uint64_t lastPlay = 0;
// Awake increments lastPlay before using it, so ids begin at 1 and 0 can stand for no running
// play.
uint64_t runningPlay = 0;

}  // namespace

ScoreManager* ScoreManager::Instance() {
    return instance.Get();
}

// The counts live in shared values that may still hold the last play's numbers, so each play
// clears them. The multiplier starts at 1 because points are multiplied by it.
void ScoreManager::Awake() {
    if (!instance) instance = this;
    playId_ = ++lastPlay;
    runningPlay = playId_;
    score = 0.0f;
    streak = 0;
    multiplier = 1;
    fair = 0;
    good = 0;
    perfect = 0;
    missed = 0;
}

void ScoreManager::OnDestroy() {
    // When a later manager has already taken over, its number stays: destroying the old play must
    // not end the new one.
    if (runningPlay == playId_) runningPlay = 0;
    if (instance.Get() == this) instance.Reset();
}

// Callbacks keep a play number instead of a pointer, since the manager may be destroyed before
// they run. The number must match both the running play and the registered instance; otherwise the
// result is null.
ScoreManager* ScoreManager::ForPlay(uint64_t play) {
    ScoreManager* running = instance.Get();
    return play != 0 && play == runningPlay && running && running->playId_ == play ? running : nullptr;
}

void ScoreManager::Start() {
    // Without a shell the authored rules stay in force.
    if (GameManager* shell = GameManager::Instance()) gameRuleSetting = shell->gameRuleSetting;
}

int32_t ScoreManager::RoundedPoints(float curve, int32_t m) {
    return rules::RoundedPoints(curve, m);
}

int32_t ScoreManager::MultiplierForStreak(int32_t s) {
    return rules::MultiplierForStreak(s);
}

float ScoreManager::GetPrecisionMultiplier(float precisionOffset) const {
    return gameRuleSetting.ScoreMultiplierEquation(precisionOffset);
}

void ScoreManager::AddScore(float precisionOffset) {
    lastPrecision = precisionOffset;
    switch (rules::JudgeOffset(precisionOffset, gameRuleSetting)) {
        case rules::Judgement::PERFECT:
            perfect = perfect.value() + 1;
            break;
        case rules::Judgement::GOOD:
            good = good.value() + 1;
            break;
        case rules::Judgement::FAIR:
            fair = fair.value() + 1;
            break;
    }
    // The special multiplier replaces the streak's and is not combined with it: with 8 and a
    // streak multiplier of 3, the hit counts eightfold, not 24 times.
    const int32_t m = isActivatedSpecial ? specialMultiplier : multiplier.value();
    addedScore = rules::HitPoints(precisionOffset, gameRuleSetting, m);
    score = score.value() + static_cast<float>(addedScore);
    // Called after the points are worked out, so a hit that raises the multiplier from 1 to 2 is
    // itself still scored at 1. The event comes last, when score and streak are both up to date.
    AddStreak();
    if (updateScoreEvent) updateScoreEvent->Raise();
}

int32_t ScoreManager::HoldPoints(double heldSeconds) {
    return rules::HoldPoints(heldSeconds);
}

void ScoreManager::AddScoreContinuously(double fromHeldSeconds, double toHeldSeconds) {
    // Subtracting two whole totals makes the steps add up exactly however a hold is divided: 0 to
    // 0.25 s and 0.25 to 0.5 s give 25 points each, the same 50 as one step.
    const int32_t points = HoldPoints(toHeldSeconds) - HoldPoints(fromHeldSeconds);
    if (points > 0) score = score.value() + static_cast<float>(points);
}

void ScoreManager::AddStreak() {
    // The streak rules work on a plain copy of the shared values, which is written back before the
    // event so that listeners read the new multiplier.
    rules::StreakState state{streak.value(), maxStreak_, multiplier.value()};
    const bool changed = state.Hit();
    streak = state.streak;
    multiplier = state.multiplier;
    maxStreak_ = state.maxStreak;
    // During the special mode the multiplier still changes but is not announced; FinishSpecial
    // raises the event afterwards.
    if (changed && !isActivatedSpecial && multiplierChangeEvent) multiplierChangeEvent->Raise();
}

void ScoreManager::ResetStreak() {
    rules::StreakState state{streak.value(), maxStreak_, multiplier.value()};
    // The rules are told about the special mode, so no separate test guards the event here as in
    // AddStreak. maxStreak_ is not copied back, since a break sets no new maximum.
    const bool changed = state.Break(isActivatedSpecial);
    streak = state.streak;
    multiplier = state.multiplier;
    if (changed && multiplierChangeEvent) multiplierChangeEvent->Raise();
}

void ScoreManager::IncrementMissedNote() {
    missed = missed.value() + 1;
}

float ScoreManager::SpecialSecondsLeft() const {
    if (!isActivatedSpecial) return 0;
    // Clamped because the mode can outlast its planned end: the routine resumes on a frame after
    // it, and without the timer the mode lasts until FinishSpecial is called.
    return std::max(0.0f, static_cast<float>(specialEndsAt_ - engine::Time::timeAsDouble()));
}

void ScoreManager::ActivateSpecial() {
    isActivatedSpecial = true;
    // This time only feeds SpecialSecondsLeft; reaching it does not switch the mode off.
    specialEndsAt_ = engine::Time::timeAsDouble() + SPECIAL_SECONDS;
    if (specialEndsOnTimer) engine::StartRoutine(this, EndSpecial());
}

engine::Routine ScoreManager::EndSpecial() {
    co_await engine::WaitForSeconds{static_cast<float>(SPECIAL_SECONDS)};
    // Game time, not track time, ends it: a replay keeps where it ended.
    if (auto* recorder = Vellum::Music::ReplayRecorder::Instance())
        recorder->RecordSpecial(Vellum::Music::ReplayEventKind::SPECIAL_END);
    FinishSpecial();
}

// Raises the event even if the multiplier is unchanged, because the factor in use has gone from
// the special one back to the streak's.
void ScoreManager::FinishSpecial() {
    isActivatedSpecial = false;
    if (multiplierChangeEvent) multiplierChangeEvent->Raise();
}

int32_t ScoreManager::ScoreForUpload(float value) {
    return rules::ScoreForUpload(value);
}

// Copies the shared values into `data` first, so the result sent, queued or shown is the one from
// this moment. Practice and own tracks raise scoreUploadedEvent before this returns; a submission
// leaves that to its answer, error or timeout.
void ScoreManager::UploadScore() {
    engine::Log::Info("Begin to upload track result");
    std::shared_ptr<const Track> track;
    // A source that is set has the last word: if it returns null, the conductor is not asked.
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

    // Practice (another rate, part of the track) is no result of the track: it is never sent, never
    // queued, never kept as a best, and does not count as a completed track.
    if (const Vellum::Music::Conductor* conductor = Vellum::Music::Conductor::Instance();
        conductor && conductor->IsPractice()) {
        FinishPractice(data);
        return;
    }

    // With no save open the analytics event still goes out, with an empty player id, but the
    // completed play is not counted.
    const bool saveOpen = SaveData::IsOpen();
    const std::string playerId =
        saveOpen ? SaveData::Store().LoadString(ToKey(PersistIdentifier::PLAYFAB_ID), "") : "";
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

    // The service does not know the player's own imported tracks: they are graded here and never sent.
    if (OwnTracks::IsOwn(*track)) {
        // Placed after the analytics event and the count, so an own track does count as a
        // completed track.
        FinishWithOwnGrade(data, *track);
        return;
    }

    // The answer may come after this play is gone: it is tagged with the play, and only the running
    // play's own answer ends it. A stale one is logged and dropped.
    // Each submission settles the play anew (the result may be sent again, as a test or a retry does).
    finished_ = false;
    resultSubmitted_ = false;
    // Shared by the timeout routine and both callbacks. The callbacks capture this object and not
    // the manager, so they can still queue or keep the result after the play is gone.
    auto upload = std::make_shared<Upload>();
    upload->data = data;
    upload->play = playId_;
    // Set before the request, because a failure makes FinishWithLocalResult read the result from
    // upload_.
    upload_ = upload;
    engine::StartRoutine(this, AwaitAnswer(upload));
    BackendAPI::SubmitTrackResult(
        data, [upload](const ExecuteCloudScriptResult& result) { ReceiveAnswer(upload, result); },
        [upload](const PlayFabError& error) {
            engine::Log::Error(error.GenerateErrorReport());
            FailUpload(upload, "the backend reported an error");
        });
}

void ScoreManager::ReceiveAnswer(const std::shared_ptr<Upload>& upload,
                                 const ExecuteCloudScriptResult& result) {
    const std::string& trackIdentifier = upload->data.trackIdentifier;
    std::optional<SubmitAnswer> read = ReadAnswer(trackIdentifier, result);
    // An unreadable answer is handled like a failed request, so the result is queued and the play
    // ends locally.
    if (!read) {
        FailUpload(upload, "the answer could not be read");
        return;
    }
    // A late answer after the local result was queued: the backend has it, so it leaves the queue.
    if (upload->settled) PendingResults::Remove(upload->data);
    // Set whether or not the play is still running, so that a later failure of this submission
    // does not queue it.
    upload->settled = true;
    // Done before the check for the running play, so a new best is kept even if the player has
    // already left. The backend's word decides here; the stored best is not compared.
    if (read->isNewHighestScore) KeepBest(trackIdentifier, read->stats);
    ScoreManager* running = ForPlay(upload->play);
    if (!running) {
        engine::Log::Info("SubmitTrackResult: the answer for an earlier play of " + trackIdentifier +
                          " is dropped");
        return;
    }
    // The timeout or an error has already shown the local result and raised the event; a second
    // raise would end the play twice.
    if (running->finished_) {
        engine::Log::Info(
            "SubmitTrackResult: the answer came after the play ended with its local result; "
            "the backend has it");
        return;
    }
    // Both flags and the shell's fields are set before the event, since its listeners may read
    // them.
    running->finished_ = true;
    running->resultSubmitted_ = true;
    if (GameManager* shell = GameManager::Instance()) {
        shell->trackStats = read->stats;
        shell->isNewHighestScore = read->isNewHighestScore;
    }
    engine::Log::Info("Server track identifier: " + read->stats.trackIdentifier);
    if (running->scoreUploadedEvent) running->scoreUploadedEvent->Raise();
}

// Queues the result even when its play is gone. A timeout followed by an error arrives here twice,
// and `settled` keeps the second from queueing it again.
void ScoreManager::FailUpload(const std::shared_ptr<Upload>& upload, const std::string& reason) {
    if (!upload->settled) {
        upload->settled = true;
        PendingResults::Add(upload->data);
    }
    if (ScoreManager* running = ForPlay(upload->play)) running->FinishWithLocalResult(reason);
}

// `upload` is taken by value: a coroutine stores only the reference of a reference parameter, and
// the caller's pointer may be gone when the wait ends.
engine::Routine ScoreManager::AwaitAnswer(std::shared_ptr<Upload> upload) {
    co_await engine::WaitForSeconds{answerTimeoutSeconds};
    // An answer or error that came during the wait has already ended the play.
    if (finished_) co_return;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", static_cast<double>(answerTimeoutSeconds));
    FailUpload(upload, std::string("no answer within ") + seconds + " s");
}

// Grades the score against the most the track's notes could give, then shows it and keeps it if it
// beats the stored best.
void ScoreManager::FinishWithOwnGrade(const SubmitTrackResultData& data, const Track& track) {
    finished_ = true;
    resultSubmitted_ = false;
    gradedOnDevice_ = true;
    // Lets go of any earlier submission; its callbacks hold their own pointer to it.
    upload_.reset();
    int64_t notes = 0;
    double holdSeconds = 0;
    const Vellum::Music::Conductor* conductor = Vellum::Music::Conductor::Instance();
    if (conductor && conductor->currentTrackData) {
        // A long note counts both as a note and by its length: 100 notes, two of them long with
        // 1.5 s each, give 100 notes and 3 hold seconds. Without loaded track data both totals
        // stay 0.
        for (const auto& note : conductor->currentTrackData->notes) {
            ++notes;
            if (note.TileType() == Vellum::Music::Data::TileType::Long) holdSeconds += note.longNoteDuration;
        }
    }
    const int32_t grade =
        rules::GradeOf(data.score, rules::ThresholdsFor(rules::MaxScore(notes, holdSeconds)));
    const Stats graded(data.trackIdentifier, data.score, grade, data.maxStreak, data.perfect, data.good,
                       data.fair, data.missed);
    const std::string key = "stats_" + data.trackIdentifier;
    const Stats best =
        SaveData::IsOpen() ? Stats::FromJson(SaveData::Store().LoadString(key, "{}")) : Stats();
    // A tie keeps the stored result, and a score of 0 is never a best, even with nothing stored.
    const bool isNewBest = graded.score > 0 && graded.score > best.score;
    if (isNewBest) KeepBest(data.trackIdentifier, graded);
    engine::Log::Info("The result of the player's own track " + track.identifier +
                      " is graded on this device (" + Stats::GradeToText(grade) + "); it is not submitted");
    if (GameManager* shell = GameManager::Instance()) {
        shell->trackStats = graded;
        shell->isNewHighestScore = isNewBest;
    }
    if (scoreUploadedEvent) scoreUploadedEvent->Raise();
}

// Touches neither the queue nor the save; only the shell receives the numbers, so that they can be
// shown. The grade is passed as -1 because none is worked out.
void ScoreManager::FinishPractice(const SubmitTrackResultData& data) {
    finished_ = true;
    resultSubmitted_ = false;
    upload_.reset();
    engine::Log::Info("A practice play of " + data.trackIdentifier +
                      " ends; its result is neither submitted nor kept");
    if (GameManager* shell = GameManager::Instance()) {
        shell->trackStats = Stats(data.trackIdentifier, data.score, -1, data.maxStreak, data.perfect,
                                  data.good, data.fair, data.missed);
        shell->isNewHighestScore = false;
    }
    if (scoreUploadedEvent) scoreUploadedEvent->Raise();
}

void ScoreManager::FinishWithLocalResult(const std::string& reason) {
    // The timeout and a later error can both lead here; only the first may end the play.
    if (finished_) return;
    finished_ = true;
    resultSubmitted_ = false;
    // Mixing a member with a temporary makes this expression yield a copy, which the reference
    // keeps alive to the end of the method.
    const SubmitTrackResultData& data = upload_ ? upload_->data : SubmitTrackResultData{};
    engine::Log::Warning("The result is not submitted (" + reason + "); the play ends with the local result");
    const Stats local(data.trackIdentifier, data.score, -1, data.maxStreak, data.perfect, data.good,
                      data.fair, data.missed);
    const std::string key = "stats_" + data.trackIdentifier;
    const Stats best =
        SaveData::IsOpen() ? Stats::FromJson(SaveData::Store().LoadString(key, "{}")) : Stats();
    // Only the scores are compared. A local best is stored with the grade -1, replacing the grade
    // of the result it beats.
    const bool isNewBest = local.score > 0 && local.score > best.score;
    if (isNewBest) KeepBest(data.trackIdentifier, local);
    if (GameManager* shell = GameManager::Instance()) {
        shell->trackStats = local;
        shell->isNewHighestScore = isNewBest;
    }
    if (scoreUploadedEvent) scoreUploadedEvent->Raise();
}
