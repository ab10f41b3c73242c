// Turns judged hits into score: classifies each hit's precision offset as perfect, good or fair,
// adds points that fall off with the offset and grow with the streak multiplier, keeps the streak
// and counts, and runs the ten-second special mode in which every hit counts eightfold.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/SubmitTrackResultData.h"
#include "core/GameEvent.h"
#include "core/GameRuleSetting.h"
#include "core/ValueReference.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Component.h"

class Track;
struct ExecuteCloudScriptResult;

class ScoreManager : public engine::Component {
public:
    static ScoreManager* Instance();

    // Authored.
    GameRuleSetting gameRuleSetting;  // replaced at start by the shell's rules
    Quillon::SO::FloatReference score;
    Quillon::SO::IntReference streak;
    Quillon::SO::IntReference multiplier;
    Quillon::SO::FloatReference lastPrecision;
    Quillon::SO::IntReference perfect, good, fair, missed;
    int32_t specialMultiplier = 8;
    std::shared_ptr<Quillon::SO::GameEvent> multiplierChangeEvent;
    std::shared_ptr<Quillon::SO::GameEvent> scoreUploadedEvent;
    std::shared_ptr<Quillon::SO::GameEvent> updateScoreEvent;
    // Where UploadScore reads the finished play's track; empty: the running conductor's selected track.
    std::function<std::shared_ptr<const Track>()> selectedTrackSource;
    float answerTimeoutSeconds = 5;  // how long the end of a play waits for the backend's answer
    // Whether the special mode runs out by itself after its 10 s of game time. A replay being watched
    // ends it where the recorded play's ended instead (FinishSpecial).
    bool specialEndsOnTimer = true;

    // Run time.
    bool isActivatedSpecial = false;
    int32_t addedScore = 0;  // points of the last hit

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The score of one hit at `precisionOffset` world units from the tap point.
    void AddScore(float precisionOffset);
    // A held long note's points for the track time held growing from `fromHeldSeconds` to
    // `toHeldSeconds`: 100 points per second, counted in whole points (one per 10 ms held), so the
    // score of a hold is the same at every frame rate and every addition to the score is exact.
    void AddScoreContinuously(double fromHeldSeconds, double toHeldSeconds);
    static int32_t HoldPoints(double heldSeconds);
    void AddStreak();
    void ResetStreak();
    void IncrementMissedNote();
    float GetPrecisionMultiplier(float precisionOffset) const;
    void ActivateSpecial();
    // Seconds of game time until the running special mode ends (0 when none runs).
    float SpecialSecondsLeft() const;
    engine::Routine EndSpecial();
    // Switches the special mode off and lets the display show the streak multiplier again.
    void FinishSpecial();
    // Sends the play's result to the backend ("submitTrackResult"), counts the finished play, and when
    // this play's own answer has been handled sets the shell's result, keeps a new best under
    // "stats_" + track id and raises scoreUploadedEvent. Without a usable answer within
    // answerTimeoutSeconds (offline, an error, an unreadable answer) the play ends all the same with the
    // local result, not submitted: it is kept as the best if it is one and queued for the next start.
    void UploadScore();
    // True once the running play's result was answered by the backend; false for a local result.
    bool ResultSubmitted() const { return resultSubmitted_; }
    // Whether the play ended graded on this device (the player's own track, never submitted).
    bool GradedOnDevice() const { return gradedOnDevice_; }
    // The running play's score manager when `play` is it; null for an earlier play.
    static ScoreManager* ForPlay(uint64_t play);
    uint64_t PlayId() const { return playId_; }
    // The shared score as the backend receives it: cut toward zero, limited to the int32 range.
    static int32_t ScoreForUpload(float score);

    int32_t maxStreak() const { return maxStreak_; }
    // (multiplier curve × 100) × m in single precision, rounded half to even.
    static int32_t RoundedPoints(float curve, int32_t m);
    // The streak multiplier for a streak: 1, 2 from 8, 3 from 16, 4 from 64.
    static int32_t MultiplierForStreak(int32_t streak);

private:
    // One submission: its result and its play; settled once answered or queued for later.
    struct Upload {
        SubmitTrackResultData data;
        uint64_t play = 0;
        bool settled = false;
    };
    static void ReceiveAnswer(const std::shared_ptr<Upload>& upload, const ExecuteCloudScriptResult& result);
    static void FailUpload(const std::shared_ptr<Upload>& upload, const std::string& reason);
    engine::Routine AwaitAnswer(std::shared_ptr<Upload> upload);
    void FinishWithLocalResult(const std::string& reason);
    // A practice play ends with its own result shown and nothing sent or kept.
    void FinishPractice(const SubmitTrackResultData& data);
    bool gradedOnDevice_ = false;
    // The player's own track: graded here by the service's rules, kept locally, never submitted.
    void FinishWithOwnGrade(const SubmitTrackResultData& data, const Track& track);

    int32_t maxStreak_ = 0;
    uint64_t playId_ = 0;
    double specialEndsAt_ = 0;  // game time
    bool finished_ = false;     // the play's result is settled (answered or local)
    bool resultSubmitted_ = false;
    std::shared_ptr<Upload> upload_;
};
