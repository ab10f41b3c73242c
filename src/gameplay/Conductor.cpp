#include "gameplay/Conductor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/pool/ObjectPool.h"
#include "engine/routine/Invoke.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/Tile.h"
#include "gameplay/TileLong.h"
#include "gameplay/TileTrailMarker.h"
#include "gameplay/TrackAnnounceText.h"
#include "gameplay/VictoryPanel.h"
#include "records/Track.h"

namespace Vellum::Music {

ENGINE_INVOKABLE(Conductor, BackToMenuScene);

namespace {

engine::Ref<Conductor> instance;

constexpr double END_OF_AUDIO_SECONDS = 0.02;
constexpr float FINISH_DELAY_SECONDS = 2.0f;
constexpr float LEAVE_DELAY_SECONDS = 2.5f;

int LoadIntSetting(PersistIdentifier id, int fallback) {
    return SaveData::IsOpen() ? SaveData::Store().LoadInt(ToKey(id), fallback) : fallback;
}

float LoadFloatSetting(PersistIdentifier id, float fallback) {
    return SaveData::IsOpen() ? SaveData::Store().LoadFloat(ToKey(id), fallback) : fallback;
}

std::optional<double> audioOffsetOverrideMs;
std::optional<PracticeSetup> requestedPractice;

// An offset setting in seconds, kept inside the range the settings offer (a damaged value is clamped).
double OffsetSeconds(double ms) {
    if (!std::isfinite(ms)) return 0;
    return std::clamp(ms, -Conductor::MAX_OFFSET_MS, Conductor::MAX_OFFSET_MS) / 1000.0;
}

}  // namespace

Conductor* Conductor::Instance() {
    return instance.Get();
}

void Conductor::SetAudioOffsetOverrideMs(std::optional<double> ms) {
    audioOffsetOverrideMs = ms;
}

void Conductor::SetPractice(std::optional<PracticeSetup> setup) {
    requestedPractice = std::move(setup);
}

const std::optional<PracticeSetup>& Conductor::RequestedPractice() {
    return requestedPractice;
}

void Conductor::Awake() {
    if (!instance) instance = this;
    tiles.clear();
    // Room for every tile that can be on screen at once, so spawning never grows the list mid-play.
    tiles.reserve(256);
    hitTimings_.reserve(4096);
    audioSource = GetComponent<engine::AudioSource>();
}

void Conductor::Start() {
    timeShownInAdvance = LoadFloatSetting(PersistIdentifier::SETTING_NOTE_SPEED, 3.0f);
    if (!(timeShownInAdvance > 0)) {
        // The fall divides by it; a damaged setting must not freeze every tile at its spawn point.
        engine::Log::Warning("The note speed setting is not positive; 3 s is used");
        timeShownInAdvance = 3.0f;
    }
    audioOffsetSeconds = OffsetSeconds(
        audioOffsetOverrideMs.value_or(LoadFloatSetting(PersistIdentifier::SETTING_AUDIO_OFFSET, 0)));
    visualOffsetSeconds = OffsetSeconds(LoadFloatSetting(PersistIdentifier::SETTING_VISUAL_OFFSET, 0));
    if (requestedPractice) {
        const std::string problem = requestedPractice->Problem();
        if (problem.empty()) {
            practice_ = requestedPractice;
            rate_ = practice_->rate;
            engine::Log::Info("Practice: " + practice_->Describe() + "; the result is not submitted");
            if (engine::Text* text = practiceText.Get()) {
                text->text = "PRACTICE " + practice_->ShortLabel();
                text->gameObject().SetActive(true);
            }
        } else {
            engine::Log::Warning("The practice cannot be played (" + problem + "); a normal play starts");
        }
    }
    if (audioOffsetSeconds != 0 || visualOffsetSeconds != 0)
        engine::Log::Info("Timing offsets: audio " + std::to_string(audioOffsetSeconds * 1000.0) +
                          " ms, visual " + std::to_string(visualOffsetSeconds * 1000.0) + " ms");
    engine::Invoke(this, &Conductor::LoadTrack, 0.2f);
}

void Conductor::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

int32_t Conductor::bpm() const {
    return currentTrackData ? currentTrackData->bpm : 0;
}

float Conductor::secondsPerBeat() const {
    return 60.0f / static_cast<float>(bpm());
}

float Conductor::trackTotalDuration() const {
    if (!audioSource || !audioSource->clip()) return 0;
    return static_cast<float>(audioSource->clip()->length());
}

bool Conductor::UseBiggerTile() const {
    return selectedTrack && selectedTrack->difficulty < 7;
}

double Conductor::PausedSecondsAt(double dsp) const {
    double paused = pausedBeforeSeconds_;
    if (pauseFromDsp_ >= 0) {
        const double until = resumeAtDsp_ >= 0 ? std::min(dsp, resumeAtDsp_) : dsp;
        paused += std::max(0.0, until - pauseFromDsp_);
    }
    return paused;
}

double Conductor::TrackSecondsAtDsp(double dsp) const {
    // Inside a pause the time is that of the pause's first silent frame, the same bits on every read.
    const bool silent =
        pauseFromDsp_ >= 0 && dsp >= pauseFromDsp_ && (resumeAtDsp_ < 0 || dsp < resumeAtDsp_);
    if (silent) dsp = pauseFromDsp_;
    // The audio clock's seconds since the music's start become track seconds at the play's rate.
    const double elapsed = (dsp - PausedSecondsAt(dsp)) - startDsp;
    return zeroTrackSeconds_ + rate_ * elapsed;  // at rate 1 exactly the plain play's sum
}

double Conductor::TrackTimeAt(double platformSeconds) const {
    if (!isStartedTrack) return trackPlayBackTimer;
    return TrackSecondsAtDsp(engine::AudioSettings::DspTimeAt(platformSeconds));
}

double Conductor::DspTimeOfTrackSeconds(double trackSeconds) const {
    double paused = pausedBeforeSeconds_;
    if (pauseFromDsp_ >= 0) {
        const double until = resumeAtDsp_ >= 0 ? resumeAtDsp_ : engine::AudioSettings::dspTime();
        paused += std::max(0.0, until - pauseFromDsp_);
    }
    return startDsp + paused + (trackSeconds - zeroTrackSeconds_) / rate_;
}

void Conductor::LowerPlayfield(engine::GameObject* obj) const {
    if (!obj) return;
    engine::Vector3 p = obj->transform().position();
    p.y -= PLAYFIELD_DROP;
    obj->transform().SetPosition(p);
}

void Conductor::LoadTrack() {
    GameManager* shell = GameManager::Instance();
    selectedTrack = shell ? shell->selectedTrack : debugTrack;
    if (!selectedTrack) {
        GiveUp("no track was selected");
        return;
    }
    if (engine::GameObject* desk = gameTableDesktop.Get()) desk->SetActive(false);
    if (engine::GameObject* line = gameTableDesktopBottomLine.Get()) line->SetActive(false);

    if (selectedTrack->difficulty > 6) {
        selectedTileTemplate = tileTemplate;
        selectedTileLongTemplate = tileLongTemplate;
    } else {
        LowerPlayfield(gameTableBottomLine.Get());
        LowerPlayfield(gameTable.Get());
        for (auto& effect : laneEffects) LowerPlayfield(effect.Get());
        selectedTileTemplate = tileDoubleTemplate;
        selectedTileLongTemplate = tileDoubleLongTemplate;
    }

    if (!selectedTrack->trackDataText) {
        GiveUp("the chart of " + selectedTrack->identifier + " cannot be read: the track has no chart");
        return;
    }
    auto chart = Data::TrackData::CreateTrackFromTextAsset(*selectedTrack->trackDataText);
    if (!chart) {
        GiveUp("the chart of " + selectedTrack->identifier + " cannot be read: " + chart.error().message);
        return;
    }
    currentTrackData = *chart;
    // Every play walks its chart from the first note, whatever index the text stored.
    currentTrackData->currentNoteIndex = 0;

    if (!engine::AssetResolver::HasCurrent()) {
        GiveUp("no content catalog is available for the track's audio");
        return;
    }
    engine::Ref<Conductor> self(this);
    audioAssetHandle = engine::AssetResolver::Current().LoadClip("audio_" + selectedTrack->identifier,
                                                                 [self](const engine::AssetHandle& handle) {
                                                                     if (Conductor* conductor = self.Get())
                                                                         conductor->HandleAudioLoaded(handle);
                                                                 });
    if (audioLoadTimeoutSeconds > 0)
        engine::Invoke(this, &Conductor::HandleAudioLoadTimeout, audioLoadTimeoutSeconds);

    if (TrackAnnounceText* announce = trackAnnounceText.Get()) announce->Populate(*selectedTrack);

    if (engine::GameObject* art = artworkImage.Get())
        if (auto* image = art->GetComponent<engine::Image>()) image->sprite = selectedTrack->artworkSprite;

    if (LoadIntSetting(PersistIdentifier::SETTING_VFX, 1) == 1 && selectedTrack->world &&
        selectedTrack->world->backgroundBokehTemplate)
        engine::Instantiate(*selectedTrack->world->backgroundBokehTemplate, nullptr);
}

void Conductor::HandleAudioLoaded(const engine::AssetHandle& handle) {
    engine::CancelInvoke(this, &Conductor::HandleAudioLoadTimeout);
    if (!handle.succeeded() || !handle.clip()) {
        GiveUp("the audio of " + (selectedTrack ? selectedTrack->identifier : std::string("the track")) +
               " could not be loaded: " + handle.error());
        return;
    }
    if (audioSource) {
        audioSource->SetClip(handle.clip());
        audioSource->SetPlaybackRate(rate_);
    }
    if (trackLoadedEvent) trackLoadedEvent->Raise();
}

void Conductor::HandleAudioLoadTimeout() {
    if (audioSource && audioSource->clip()) return;
    GiveUp("the audio of the track did not arrive within " +
           std::to_string(static_cast<int>(audioLoadTimeoutSeconds)) + " s");
}

void Conductor::GiveUp(const std::string& reason) {
    engine::Log::Error("The play cannot start: " + reason + "; going back to the menu");
    ForceToMenuScene();
}

void Conductor::HandleGateOpenedEvent() {
    // The gate opens once per play; a second opening must not restart the clock under running tiles.
    if (isStartedTrack) return;
    if (TrackAnnounceText* announce = trackAnnounceText.Get()) announce->Show();
    StartTrack();
}

float Conductor::LeadInSeconds() const {
    if (!currentTrackData) return 0;
    // The first note the play will spawn: from the start of the play (a practice's start) on.
    const double from = zeroTrackSeconds_;
    std::optional<float> first;
    for (const Data::Note& note : currentTrackData->notes)
        if ((from <= 0 || note.offsetSeconds >= from) && (!first || note.offsetSeconds < *first))
            first = note.offsetSeconds;
    if (!first) return 0;
    // minimumLeadInSeconds is time the player sees: at a practice's rate it covers rate × as much track.
    const double lead = static_cast<double>(minimumLeadInSeconds) * rate_ -
                        ((static_cast<double>(*first) - from) - static_cast<double>(timeShownInAdvance));
    return static_cast<float>(std::max(0.0, lead));
}

int32_t Conductor::FirstNoteFrom(double seconds) const {
    if (!currentTrackData || seconds <= 0) return 0;
    const auto& notes = currentTrackData->notes;
    int32_t index = 0;
    while (index < static_cast<int32_t>(notes.size()) &&
           static_cast<double>(notes[static_cast<size_t>(index)].offsetSeconds) < seconds)
        ++index;
    return index;
}

bool Conductor::SpawnsBeforeSectionEnd(const Data::Note& note) const {
    return !practice_ || !practice_->Loops() ||
           static_cast<double>(note.offsetSeconds) < *practice_->loopEndSeconds;
}

void Conductor::StartTrack() {
    isStartedTrack = true;
    StartClockAt(practice_ ? practice_->startSeconds : 0.0);
}

void Conductor::StartClockAt(double fromSeconds) {
    zeroTrackSeconds_ = fromSeconds;
    if (currentTrackData) currentTrackData->currentNoteIndex = FirstNoteFrom(fromSeconds);
    isLastNotePlayed = false;
    const double now = engine::AudioSettings::dspTime();
    const double leadIn = static_cast<double>(LeadInSeconds());
    if (leadIn > 0) {
        // The lead-in moves the music's start later on the audio clock; the music is scheduled for that
        // instant shortly before it comes (StartMusicWhenDue), so judgement, on the same clock, is unchanged.
        startDsp = now + leadIn / rate_;
        trackPlayBackTimer = fromSeconds - leadIn;
        musicPending_ = true;
        return;
    }
    // The clock's start is the instant the first sample is heard (the next buffer the mixer fills).
    double heard = -1;
    if (audioSource && audioSource->clip()) {
        audioSource->SetTime(fromSeconds);
        heard = audioSource->PlayScheduled(now);
    }
    startDsp = heard >= 0 ? heard : now;
    trackPlayBackTimer = fromSeconds;
}

void Conductor::StartMusicWhenDue() {
    // Scheduled a little ahead of the music's start, never while paused, so that no pause falls between
    // the scheduling and the first sample.
    constexpr double SCHEDULE_AHEAD_SECONDS = 0.05;
    if (!musicPending_ || isPaused || trackPlayBackTimer < zeroTrackSeconds_ - SCHEDULE_AHEAD_SECONDS * rate_)
        return;
    musicPending_ = false;
    if (!audioSource || !audioSource->clip()) return;
    const double zero = DspTimeOfTrackSeconds(zeroTrackSeconds_);
    // The music starts from the play's start: its sample there is heard when the clock reads it.
    audioSource->SetTime(zeroTrackSeconds_);
    const double heard = audioSource->PlayScheduled(zero);
    // A frame that came too late to schedule ahead: the clock follows the music it actually hears.
    if (heard > zero) startDsp += heard - zero;
}

bool Conductor::SectionPassIsOver() const {
    if (!practice_ || !practice_->Loops() || isPaused || isLeaving_ || sentTrackFinishedEvent) return false;
    // Over when the section's end has been played (or the music has ended before it) and every tile
    // of the pass has been judged or missed.
    const float length = trackTotalDuration();
    double end = *practice_->loopEndSeconds;
    if (length > 0) end = std::min(end, static_cast<double>(length));
    return isLastNotePlayed && tiles.empty() && !musicPending_ && trackPlayBackTimer >= end;
}

void Conductor::LoopToSectionStart() {
    ++passesDone_;
    if (practice_->passes > 0 && passesDone_ >= practice_->passes) {
        engine::Log::Info("Practice: " + std::to_string(passesDone_) + " passes of the section played");
        if (audioSource) audioSource->Stop();
        sentTrackFinishedEvent = true;
        engine::StartRoutine(this, OnTrackFinished(FINISH_DELAY_SECONDS));
        return;
    }
    // A fresh start at the section's beginning: the music stops, the clock starts over there (with a
    // lead-in for the first notes) and no pause of an earlier pass counts any more.
    if (audioSource) audioSource->Stop();
    songPlayedToTheEnd = false;
    pausedBeforeSeconds_ = 0;
    pauseFromDsp_ = resumeAtDsp_ = -1;
    pauseDSPTimeComplement = 0;
    StartClockAt(practice_->loopStartSeconds);
}

engine::Routine Conductor::OnTrackFinished(float duration) {
    co_await engine::WaitForSeconds{duration};
    if (trackFinishedEvent) trackFinishedEvent->Raise();
}

void Conductor::Pause() {
    // Nothing before the start, and nothing once the scene is on its way out behind the closing gate.
    if (!isStartedTrack || isLeaving_) return;
    if (isPaused && !IsCountingDown()) {
        if (resumeCountdownSeconds > 0) {
            BeginResumeCountdown();
        } else {
            ResumeNow();
        }
        return;
    }
    // Pausing, or pausing again during the countdown: the panel comes back and the clock stays still.
    countdownEndSeconds_ = -1;
    if (engine::Text* text = countdownText.Get()) text->gameObject().SetActive(false);
    if (!isPaused) {
        pauseRequestedDsp_ = engine::AudioSettings::dspTime();
        PauseAudio(pauseRequestedDsp_);
    }
    isPaused = true;
    if (engine::GameObject* panel = pausePanel.Get()) panel->SetActive(true);
}

bool Conductor::IsPausedAt(double platformSeconds) const {
    return isPaused && engine::AudioSettings::DspTimeAt(platformSeconds) >= pauseRequestedDsp_;
}

void Conductor::BeginResumeCountdown() {
    if (engine::GameObject* panel = pausePanel.Get()) panel->SetActive(false);
    countdownEndSeconds_ = engine::Time::timeAsDouble() + static_cast<double>(resumeCountdownSeconds);
    countdownShown_ = 0;
    if (engine::Text* text = countdownText.Get()) text->gameObject().SetActive(true);
    AdvanceCountdown();
}

void Conductor::AdvanceCountdown() {
    const double left = countdownEndSeconds_ - engine::Time::timeAsDouble();
    if (left <= 0) {
        ResumeNow();
        return;
    }
    // The small margin keeps sums of frame times (3.0000000001 s) from showing one second too many.
    const int shown = static_cast<int>(std::ceil(left - 1e-6));
    if (shown == countdownShown_) return;
    countdownShown_ = shown;
    if (engine::Text* text = countdownText.Get()) text->text = std::to_string(shown);
}

void Conductor::ResumeNow() {
    countdownEndSeconds_ = -1;
    if (engine::Text* text = countdownText.Get()) text->gameObject().SetActive(false);
    if (engine::GameObject* panel = pausePanel.Get()) panel->SetActive(false);
    isPaused = false;
    ResumeAudio(engine::AudioSettings::dspTime());
}

void Conductor::PauseAudio(double dsp) {
    const double heard = audioSource ? audioSource->PauseScheduled(dsp) : -1;
    if (pauseFromDsp_ >= 0 && resumeAtDsp_ >= 0) {
        if (heard >= 0 && heard == pauseFromDsp_) {
            resumeAtDsp_ = -1;  // the resume was not heard yet: the standing pause goes on
            return;
        }
        pausedBeforeSeconds_ += std::max(0.0, resumeAtDsp_ - pauseFromDsp_);
        resumeAtDsp_ = -1;
    }
    // Without music playing (none, or it has ended) the pause is the clock's own.
    pauseFromDsp_ = heard >= 0 ? heard : dsp;
}

void Conductor::ResumeAudio(double dsp) {
    const double heard = audioSource ? audioSource->UnPauseScheduled(dsp) : -1;
    resumeAtDsp_ = std::max(heard >= 0 ? heard : dsp, pauseFromDsp_);
}

void Conductor::Update() {
    // 1. End of the audio.
    if (audioSource && audioSource->clip()) {
        const float difference =
            static_cast<float>(audioSource->time()) - static_cast<float>(audioSource->clip()->length());
        if (std::abs(static_cast<double>(difference)) <= END_OF_AUDIO_SECONDS) songPlayedToTheEnd = true;
    }

    // A resume that counts down runs again when its count ends.
    if (IsCountingDown()) AdvanceCountdown();

    // 2. The play clock, from the audio clock only, in double precision: the track time stands still
    // from the frame the pause is heard at and runs again from the frame the music is heard again.
    if (isStartedTrack) {
        const double dsp = engine::AudioSettings::dspTime();
        if (resumeAtDsp_ >= 0 && dsp >= resumeAtDsp_) {
            pausedBeforeSeconds_ += std::max(0.0, resumeAtDsp_ - pauseFromDsp_);
            pauseFromDsp_ = resumeAtDsp_ = -1;
        }
        pauseDSPTimeComplement = PausedSecondsAt(dsp);
        trackPlayBackTimer = TrackSecondsAtDsp(dsp);
    }

    StartMusicWhenDue();

    // 3. At most one note per frame; late notes still appear in place, since tiles follow the clock.
    if (isStartedTrack && !isLastNotePlayed && currentTrackData) {
        auto& notes = currentTrackData->notes;
        const int32_t count = static_cast<int32_t>(notes.size());
        int32_t& next = currentTrackData->currentNoteIndex;
        // A looped section spawns its notes only: the first note past its end counts as the last.
        if (next < count && !SpawnsBeforeSectionEnd(notes[static_cast<size_t>(next)])) next = count;
        if (next < count &&
            notes[static_cast<size_t>(next)].offsetSeconds < TrackPlayBackTimer() + timeShownInAdvance) {
            SpawnNote(notes[static_cast<size_t>(next)]);
            ++next;
        }
        if (next >= count) isLastNotePlayed = true;
    }

    // A looped section goes round again once its pass is over.
    if (SectionPassIsOver()) LoopToSectionStart();

    // 4. Progress, written every frame.
    if (trackProgress.assetReference) {
        const float total = trackTotalDuration();
        // Before the first sample is heard the track time is slightly negative; progress starts at 0.
        trackProgress = total != 0 ? std::clamp(TrackPlayBackTimer() / total, 0.0f, 1.0f) : 0.0f;
    }

    // 5. The end of the track.
    // (A looped section ends by its passes instead.)
    const bool loops = practice_ && practice_->Loops();
    if (!loops && isLastNotePlayed && audioSource && !audioSource->isPlaying() && songPlayedToTheEnd &&
        !sentTrackFinishedEvent) {
        sentTrackFinishedEvent = true;
        engine::StartRoutine(this, OnTrackFinished(FINISH_DELAY_SECONDS));
    }
}

void Conductor::SpawnNote(const Data::Note& note) {
    const int32_t lane = note.lane;
    const size_t spawnIndex = (lane >= 1 && lane <= 4) ? static_cast<size_t>(lane) : 0;
    engine::GameObject* spawnPoint =
        spawnIndex < laneSpawnPoints.size() ? laneSpawnPoints[spawnIndex].Get() : nullptr;
    engine::GameObject* despawnPoint = laneDespawnPoint.Get();
    if (!spawnPoint || !despawnPoint || !selectedTileTemplate || !selectedTileLongTemplate) return;
    const engine::Vector3 spawn = spawnPoint->transform().position();
    const engine::Vector3 despawn = despawnPoint->transform().position();

    // A lane without its own colour (an authoring error) takes the colour of the lane it is drawn in.
    TileColor color;
    if (lane >= 0 && static_cast<size_t>(lane) < tileColors.size()) {
        color = tileColors[static_cast<size_t>(lane)];
    } else if (spawnIndex < tileColors.size()) {
        color = tileColors[spawnIndex];
    }

    engine::ObjectPool& pool = engine::ObjectPool::Shared();
    engine::GameObject* tileObject = nullptr;
    if (note.TileType() == Data::TileType::Long) {
        tileObject = pool.Get(*selectedTileLongTemplate, &gameObject());
        auto* tileLong = tileObject ? tileObject->GetComponent<TileLong>() : nullptr;
        if (!tileLong) return;
        tileLong->SetTileType(Data::TileType::Long);
        tileLong->initializeTile(lane, note.offsetSeconds, note.longNoteDuration, spawn, despawn, color);
        engine::GameObject* markerObject =
            tileLongMarkerTemplate ? pool.Get(*tileLongMarkerTemplate, &gameObject()) : nullptr;
        if (auto* marker = markerObject ? markerObject->GetComponent<TileTrailMarker>() : nullptr) {
            const engine::Vector3 tap = laneTapPoint ? laneTapPoint->transform().position() : despawn;
            marker->initialize(lane, note.offsetSeconds + note.longNoteDuration, spawn, tap, despawn, color);
            marker->drawnDropY = UseBiggerTile() ? PLAYFIELD_DROP : 0.0f;
            marker->tileLong = tileObject;
            tileLong->tileTrailMarker = markerObject;
        }
    } else {
        tileObject = pool.Get(*selectedTileTemplate, &gameObject());
        auto* tile = tileObject ? tileObject->GetComponent<Tile>() : nullptr;
        if (!tile) return;
        tile->SetTileType(Data::TileType::Short);
        tile->initializeTile(lane, note.offsetSeconds, spawn, despawn, color);
    }
    tiles.emplace_back(tileObject);
}

void Conductor::RemoveTile(engine::GameObject* tile) {
    auto it = std::find_if(tiles.begin(), tiles.end(),
                           [tile](const engine::Ref<engine::GameObject>& t) { return t == tile; });
    if (it != tiles.end()) tiles.erase(it);
}

void Conductor::RecordHit(int32_t lane, double noteSeconds, double offsetSeconds) {
    hitTimings_.push_back({lane, noteSeconds, offsetSeconds});
}

void Conductor::ReleaseAudioAssetFromMemory() {
    if (audioAssetHandle.IsValid() && engine::AssetResolver::HasCurrent())
        engine::AssetResolver::Current().Release(audioAssetHandle);
}

void Conductor::HandleFinishedGame() {
    if (isLeaving_) {
        engine::Log::Info("The result arrived while leaving the play; no victory display");
        return;
    }
    GameManager* shell = GameManager::Instance();
    const int32_t score = shell ? shell->trackStats.score : 0;
    // A play that scored nothing is no record, whatever the backend says.
    const bool isHighestScore = shell && shell->isNewHighestScore && score > 0;
    const ScoreManager* scoring = ScoreManager::Instance();
    const bool submitted = !scoring || scoring->ResultSubmitted();
    if (VictoryPanel* panel = victoryPanel.Get()) {
        engine::Log::Info(std::string(isHighestScore ? "Play finished: new record" : "Play finished") +
                          (submitted ? "" : " (the result is not submitted)"));
        panel->Show(isHighestScore, score, submitted);
        return;
    }
    // Without a victory display the play still ends as if it had run.
    HandleVictoryPanelFinishedEvent();
}

void Conductor::HandleVictoryPanelFinishedEvent() {
    BackToMenuSceneInSeconds(LEAVE_DELAY_SECONDS);
}

void Conductor::BackToMenuSceneInSeconds(float sec) {
    if (isLeaving_) return;
    isLeaving_ = true;
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(sec));
    engine::Log::Info(std::string("Back to the menu in ") + seconds + " s");
    ReleaseAudioAssetFromMemory();
    engine::Invoke(this, "BackToMenuScene", sec);
}

void Conductor::BackToMenuScene() {
    // A practice lasts until the play goes back to the menu.
    requestedPractice.reset();
    if (GameManager* shell = GameManager::Instance()) {
        shell->backFromGameScene = true;
        shell->MenuScene();
    } else {
        engine::SceneManager::LoadScene("Menu");
    }
}

void Conductor::ForceToMenuScene() {
    if (isLeaving_) return;
    engine::Log::Info("Leaving the play early");
    if (GameManager* shell = GameManager::Instance()) shell->backFromGameSceneForced = true;
    HidePauseOverlay();
    if (forceQuitGameEvent) forceQuitGameEvent->Raise();
    BackToMenuSceneInSeconds(LEAVE_DELAY_SECONDS);
}

void Conductor::HidePauseOverlay() {
    // The closing doors must not be covered by the overlay that was used to leave.
    countdownEndSeconds_ = -1;
    if (engine::Text* text = countdownText.Get()) text->gameObject().SetActive(false);
    if (engine::GameObject* panel = pausePanel.Get()) panel->SetActive(false);
}

void Conductor::Restart() {
    if (isLeaving_) return;
    engine::Log::Info("Restarting the play");
    HidePauseOverlay();
    if (forceQuitGameEvent) forceQuitGameEvent->Raise();
    RestartSceneInSeconds(LEAVE_DELAY_SECONDS);
}

void Conductor::RestartSceneInSeconds(float sec) {
    if (isLeaving_) return;
    isLeaving_ = true;
    ReleaseAudioAssetFromMemory();
    engine::Invoke(this, &Conductor::RestartScene, sec);
}

void Conductor::RestartScene() {
    if (GameManager* shell = GameManager::Instance()) {
        shell->GameScene();
    } else {
        engine::SceneManager::LoadScene("Game");
    }
}

}  // namespace Vellum::Music
