#include "gameplay/replay/ReplayRecorder.h"

#include <chrono>

#include "core/GameManager.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/runtime/Object.h"
#include "gameplay/Conductor.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/replay/LastPlay.h"
#include "gameplay/replay/ReplayLibrary.h"
#include "records/Track.h"

namespace Vellum::Music {

namespace {
engine::Ref<ReplayRecorder> instance;
constexpr size_t RESERVED_EVENTS = 8192;  // two per note of a long chart: recording never allocates mid-play
}  // namespace

ReplayRecorder* ReplayRecorder::Instance() {
    return instance.Get();
}

void ReplayRecorder::Awake() {
    if (!instance) instance = this;
    events_.reserve(RESERVED_EVENTS);
}

void ReplayRecorder::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

void ReplayRecorder::Record(ReplayEventKind kind, int32_t lane, double judgedTrackSeconds) {
    if (finished_) return;
    events_.push_back({judgedTrackSeconds, kind, static_cast<uint8_t>(lane >= 0 && lane < 5 ? lane : 0)});
}

void ReplayRecorder::RecordSpecial(ReplayEventKind kind) {
    const Conductor* c = Conductor::Instance();
    if (!c || !c->isStartedTrack) return;
    Record(kind, 0, c->TrackSeconds() - c->audioOffsetSeconds);
}

std::shared_ptr<Replay> ReplayRecorder::Build() const {
    auto replay = std::make_shared<Replay>();
    if (const Conductor* c = Conductor::Instance()) {
        if (const auto& track = c->SelectedTrack()) {
            replay->trackIdentifier = track->identifier;
            replay->difficulty = track->difficulty;
            if (track->trackDataText) replay->chartHash = Replay::HashOfChart(track->trackDataText->text);
        }
        replay->noteSpeedSeconds = c->timeShownInAdvance;
        replay->audioOffsetSeconds = c->audioOffsetSeconds;
        replay->visualOffsetSeconds = c->visualOffsetSeconds;
    }
    replay->recordedAtUnixSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    if (const ScoreManager* s = ScoreManager::Instance()) {
        replay->score = ScoreManager::ScoreForUpload(s->score.value());
        replay->maxStreak = s->maxStreak();
        replay->perfect = s->perfect.value();
        replay->good = s->good.value();
        replay->fair = s->fair.value();
        replay->missed = s->missed.value();
    }
    replay->events = events_;
    return replay;
}

void ReplayRecorder::HandleResultSettled() {
    if (finished_) return;
    std::shared_ptr<Replay> replay = Build();
    if (const GameManager* shell = GameManager::Instance()) replay->grade = shell->trackStats.grade;
    finished_ = replay;
    const Conductor* c = Conductor::Instance();
    LastPlay::Set(finished_, c ? c->HitTimings() : std::vector<HitTiming>{});
    // Without a data folder (a scene run on its own) there is nowhere of the player's to keep it.
    if (!keepInLibrary || replay->trackIdentifier.empty() || engine::Application::dataPath().empty()) return;
    if (auto kept = ReplayLibrary::InDataFolder().Keep(*replay); !kept)
        engine::Log::Warning("The replay of " + replay->trackIdentifier +
                             " is not kept: " + kept.error().message);
}

}  // namespace Vellum::Music
