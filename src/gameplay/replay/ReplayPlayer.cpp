#include "gameplay/replay/ReplayPlayer.h"

#include "core/GameManager.h"
#include "core/Stats.h"
#include "engine/app/Log.h"
#include "gameplay/Conductor.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/TileActivator.h"
#include "records/Track.h"
#include "gameplay/replay/LastPlay.h"

namespace Vellum::Music {

namespace {
engine::Ref<ReplayPlayer> instance;
}

ReplayPlayer* ReplayPlayer::Instance() {
    return instance.Get();
}

void ReplayPlayer::Awake() {
    if (!instance) instance = this;
}

void ReplayPlayer::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

std::string ReplayPlayer::RefusalFor(const Replay& r, const std::string& chartText) {
    if (r.IsOfChart(chartText)) return "";
    return "the replay was recorded on another chart" +
           (r.trackIdentifier.empty() ? std::string() : " of \"" + r.trackIdentifier + "\"") + " (chart " +
           r.ChartHashHex().substr(0, 12) + "…, this one is " +
           Replay::HexOf(Replay::HashOfChart(chartText)).substr(0, 12) + "…)";
}

void ReplayPlayer::ApplyRecordedSettings() {
    Conductor* c = Conductor::Instance();
    if (!c || !replay) return;
    c->timeShownInAdvance = replay->noteSpeedSeconds;
    c->audioOffsetSeconds = replay->audioOffsetSeconds;
    c->visualOffsetSeconds = replay->visualOffsetSeconds;
}

void ReplayPlayer::Update() {
    Conductor* c = Conductor::Instance();
    if (!c || !replay || !refusal_.empty()) return;
    if (!c->isStartedTrack) {
        // The conductor reads the player's own settings at its start; the recorded ones hold instead.
        ApplyRecordedSettings();
        if (!checked_ && c->SelectedTrack() && c->SelectedTrack()->trackDataText) {
            checked_ = true;
            refusal_ = RefusalFor(*replay, c->SelectedTrack()->trackDataText->text);
            if (!refusal_.empty()) {
                engine::Log::Error("The replay is not played back: " + refusal_);
                c->ForceToMenuScene();
            }
        }
        return;
    }
    // Everything the recording judged up to the running clock, in the order it was judged.
    const double clock = c->TrackSeconds();
    while (next_ < replay->events.size() &&
           replay->events[next_].trackSeconds + replay->audioOffsetSeconds <= clock)
        Deliver(replay->events[next_++]);
}

void ReplayPlayer::Deliver(const ReplayEvent& e) {
    switch (e.kind) {
        case ReplayEventKind::PRESS:
        case ReplayEventKind::RELEASE: {
            TileActivator* lane = e.lane < lanes.size() ? lanes[e.lane].Get() : nullptr;
            if (!lane) return;
            if (e.kind == ReplayEventKind::PRESS)
                lane->PressAt(e.trackSeconds);
            else
                lane->ReleaseAt(e.trackSeconds);
            return;
        }
        case ReplayEventKind::SPECIAL_REQUEST:
            if (tryActivateSpecialEvent) tryActivateSpecialEvent->Raise();
            return;
        case ReplayEventKind::SPECIAL_END:
            if (ScoreManager* s = scoreManager.Get()) s->FinishSpecial();
            return;
    }
}

void ReplayPlayer::HandleTrackFinished() {
    ScoreManager* s = scoreManager.Get();
    const Conductor* c = Conductor::Instance();
    if (!s || !replay) return;
    const int32_t score = ScoreManager::ScoreForUpload(s->score.value());
    const bool asRecorded = score == replay->score && s->maxStreak() == replay->maxStreak &&
                            s->perfect.value() == replay->perfect && s->good.value() == replay->good &&
                            s->fair.value() == replay->fair && s->missed.value() == replay->missed;
    if (!asRecorded)
        engine::Log::Warning("The replay of " + replay->trackIdentifier + " played back to " +
                             std::to_string(score) + " points; it was recorded with " +
                             std::to_string(replay->score));
    engine::Log::Info("The replay of " + replay->trackIdentifier + " has ended; its result is not submitted");
    if (GameManager* shell = GameManager::Instance()) {
        shell->trackStats =
            Stats(replay->trackIdentifier, score, asRecorded ? replay->grade : -1, s->maxStreak(),
                  s->perfect.value(), s->good.value(), s->fair.value(), s->missed.value());
        shell->isNewHighestScore = false;
    }
    LastPlay::Set(replay, c ? c->HitTimings() : std::vector<HitTiming>{});
    if (scoreUploadedEvent) scoreUploadedEvent->Raise();
}

}  // namespace Vellum::Music
