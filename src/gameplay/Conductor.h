// Runs one play of one track in the "Game" scene: loads the chart and the audio, starts the audio when
// the entry gate has opened, keeps the play clock on the audio clock, spawns every note as a pooled tile
// early enough to reach the tap line at its time, reports progress, detects the end, pauses and resumes,
// and leaves or restarts the play. It is the one place that knows the track time:
//   Conductor::Instance()->TrackPlayBackTimer()      // seconds, paused time excluded
//   Conductor::Instance()->TrackTimeAt(event.time)   // the track time at an input event's instant
// The play clock is exact to the sample: the music starts, pauses and resumes on output frames the
// mixer reports, and the clock is derived from those frames, so the track's sample 0 is the clock's 0
// after any number of pauses. It is kept in double precision: the audio clock counts from the device's
// opening, and after hours of uptime single precision would lose milliseconds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "core/ValueReference.h"
#include "engine/catalog/AssetHandle.h"
#include "engine/routine/Routine.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"
#include "gameplay/HitTiming.h"
#include "gameplay/PracticeSetup.h"
#include "gameplay/TileColor.h"
#include "records/TrackData.h"

class Track;
class TrackAnnounceText;
class VictoryPanel;

namespace engine {
class AudioSource;
class GameObject;
class Text;
}  // namespace engine

namespace Vellum::Music {

class Conductor : public engine::Component {
public:
    // Tracks of difficulty 6 or less play with the bigger tiles on a playfield lowered by this much
    // (world units); their tiles are drawn as much lower, so that what is seen is what is judged.
    static constexpr float PLAYFIELD_DROP = 0.16f;

    // The conductor of the running "Game" scene, or null.
    static Conductor* Instance();

    // Authored.
    engine::TemplateRef tileTemplate, tileLongTemplate;
    engine::TemplateRef tileDoubleTemplate, tileDoubleLongTemplate;  // the bigger tiles of easier tracks
    engine::TemplateRef tileLongMarkerTemplate;
    std::vector<engine::Ref<engine::GameObject>> laneSpawnPoints;  // lanes 0 to 4, top of the playfield
    engine::Ref<engine::GameObject> laneTapPoint;                  // its height is the tap line
    engine::Ref<engine::GameObject> laneDespawnPoint;              // its height is where tiles end their fall
    engine::Ref<engine::GameObject> gameTable, gameTableBottomLine;
    engine::Ref<engine::GameObject> gameTableDesktop, gameTableDesktopBottomLine;  // hidden on every load
    std::shared_ptr<const Track> debugTrack;  // played when no application shell exists
    std::vector<engine::Ref<engine::GameObject>> laneEffects;
    Quillon::SO::FloatReference trackProgress;  // 0 to 1
    std::vector<TileColor> tileColors;          // by lane
    std::shared_ptr<Quillon::SO::GameEvent> trackLoadedEvent, trackFinishedEvent, forceQuitGameEvent;
    engine::Ref<TrackAnnounceText> trackAnnounceText;  // optional
    engine::Ref<engine::GameObject> pausePanel;
    engine::Ref<VictoryPanel> victoryPanel;
    engine::Ref<engine::GameObject> artworkImage;  // an image showing the cover art
    // Seconds to wait for the track's audio before leaving the play (0: wait for ever). Without it a
    // load that never completes would leave the player behind closed doors with no control reachable.
    float audioLoadTimeoutSeconds = 30;
    // The first note spawns at least this long after the playfield appears: the play starts with a
    // lead-in during which the track time runs up from below 0 and the music starts when it reaches 0.
    float minimumLeadInSeconds = 1;
    // Resuming from the pause counts 3-2-1 down over this long before the clock runs again (0: at once).
    float resumeCountdownSeconds = 3;
    engine::Ref<engine::Text> countdownText;  // optional; shows the countdown
    engine::Ref<engine::Text> practiceText;   // optional; says what a practice play is

    // Run time.
    float timeShownInAdvance = 3;  // seconds a tile is shown before its time; the fall speed's scale
    // The player's offsets (settings "SETTING_AUDIO_OFFSET", "SETTING_VISUAL_OFFSET", read at start):
    // a player who hears the music late presses late by audioOffsetSeconds, which judgement takes off;
    // tiles are drawn visualOffsetSeconds late.
    double audioOffsetSeconds = 0;
    double visualOffsetSeconds = 0;
    static constexpr double MAX_OFFSET_MS = 200;
    // A run's own audio offset (the command line's), used instead of the setting; nothing = the setting.
    static void SetAudioOffsetOverrideMs(std::optional<double> ms);
    // Makes the next play, and its restarts, a practice play (nothing: a normal one). Going back to the
    // menu ends it, so the menu's next play is a normal one unless practice is asked for again.
    static void SetPractice(std::optional<PracticeSetup> setup);
    static const std::optional<PracticeSetup>& RequestedPractice();
    engine::TemplateRef selectedTileTemplate, selectedTileLongTemplate;
    engine::AudioSource* audioSource = nullptr;
    std::shared_ptr<Data::TrackData> currentTrackData;
    std::shared_ptr<const Track> selectedTrack;
    double startDsp = 0;                // audio clock seconds at which the track's first sample is heard
    double trackPlayBackTimer = 0;      // track seconds, paused time excluded
    double pauseDSPTimeComplement = 0;  // total seconds spent paused
    bool isStartedTrack = false;
    bool isPaused = false;
    bool isLastNotePlayed = false;  // every note has been spawned
    bool songPlayedToTheEnd = false;
    bool sentTrackFinishedEvent = false;
    std::vector<engine::Ref<engine::GameObject>> tiles;  // live tiles (not trail markers), in spawn order
    engine::AssetHandle audioAssetHandle;

    // Queries.
    int32_t bpm() const;
    float secondsPerBeat() const;
    float TrackPlayBackTimer() const { return static_cast<float>(trackPlayBackTimer); }
    double TrackSeconds() const { return trackPlayBackTimer; }
    const std::vector<engine::Ref<engine::GameObject>>& Tiles() const { return tiles; }
    const std::shared_ptr<const Track>& SelectedTrack() const { return selectedTrack; }
    // The practice this play runs (nothing for a normal play); read at start.
    const std::optional<PracticeSetup>& Practice() const { return practice_; }
    bool IsPractice() const { return practice_.has_value(); }
    // Track seconds per second of the audio clock (the practice rate; 1 for a normal play).
    double Rate() const { return rate_; }
    // Passes of the looped section completed so far.
    int PassesDone() const { return passesDone_; }
    // Length of the clip the audio player holds, or 0.
    float trackTotalDuration() const;
    bool UseBiggerTile() const;
    // The track time at platform time `platformSeconds` (an input event's stamp), computed as the play
    // clock computes it: (audio clock then − paused time) − start. While paused or before the start it is
    // the standing track time.
    double TrackTimeAt(double platformSeconds) const;
    // The track time a press at `platformSeconds` is judged at: TrackTimeAt less the audio offset.
    double JudgedTrackTimeAt(double platformSeconds) const {
        return TrackTimeAt(platformSeconds) - audioOffsetSeconds;
    }
    // The track time the tiles are drawn at: the play clock less the visual offset.
    float DrawnTrackSeconds() const { return static_cast<float>(trackPlayBackTimer - visualOffsetSeconds); }
    // The audio clock time at which the running play reaches `trackSeconds`, taking every pause heard
    // or scheduled so far into account (while paused: as if resumed now).
    double DspTimeOfTrackSeconds(double trackSeconds) const;

    // Track seconds between the start of the play and the music's start, so that the first note spawns
    // no earlier than minimumLeadInSeconds after the playfield appears (0 when it spawns later anyway).
    float LeadInSeconds() const;
    // True when an input event stamped `platformSeconds` falls in the running pause: the play is paused
    // (or counting down to its resume) and the event came after the pause was asked for. A press made
    // just before the pause but delivered after it still counts.
    bool IsPausedAt(double platformSeconds) const;
    // True while a resume counts down (the play is still paused).
    bool IsCountingDown() const { return countdownEndSeconds_ >= 0; }

    // Operations.
    void LoadTrack();
    void HandleGateOpenedEvent();
    void StartTrack();
    engine::Routine OnTrackFinished(float duration);
    void Pause();
    void ReleaseAudioAssetFromMemory();
    // The end of play and the ways out of it. Leaving begins once: a second leave, restart or end of
    // play while the scene is already on its way out is ignored, so the scene changes exactly once.
    void HandleFinishedGame();
    void HandleVictoryPanelFinishedEvent();
    void BackToMenuSceneInSeconds(float sec);
    void BackToMenuScene();
    void ForceToMenuScene();
    void Restart();
    void RestartSceneInSeconds(float sec);
    void RestartScene();
    // The audio did not arrive in time: leave the play rather than wait for ever.
    void HandleAudioLoadTimeout();
    // True from the moment leaving (to the menu or to a restart) has begun.
    bool IsLeaving() const { return isLeaving_; }

    // Called by Tile::Despawn and the judgement.
    void RemoveTile(engine::GameObject* tile);
    // The judgement records every hit's signed timing here, in the order judged.
    void RecordHit(int32_t lane, double noteSeconds, double offsetSeconds);
    const std::vector<HitTiming>& HitTimings() const { return hitTimings_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SpawnNote(const Data::Note& note);
    void HandleAudioLoaded(const engine::AssetHandle& handle);
    void LowerPlayfield(engine::GameObject* obj) const;
    // Leaves the play early because it cannot start; logged with `reason`.
    void GiveUp(const std::string& reason);

    // The paused seconds and the track time the clock gives at audio clock time `dsp`.
    double PausedSecondsAt(double dsp) const;
    double TrackSecondsAtDsp(double dsp) const;
    void PauseAudio(double dsp);
    void ResumeAudio(double dsp);
    void BeginResumeCountdown();
    void HidePauseOverlay();
    void ResumeNow();
    void AdvanceCountdown();
    void StartMusicWhenDue();
    // Practice: the first note at or after `seconds`, and the play's return to its section's start.
    int32_t FirstNoteFrom(double seconds) const;
    bool SpawnsBeforeSectionEnd(const Data::Note& note) const;
    bool SectionPassIsOver() const;
    void LoopToSectionStart();
    // Starts the clock at track time `fromSeconds` (after a lead-in, when its first note needs one).
    void StartClockAt(double fromSeconds);

    bool isLeaving_ = false;
    bool musicPending_ = false;        // the lead-in runs: the music starts when the track time reaches 0
    double countdownEndSeconds_ = -1;  // game time at which the counting-down resume completes
    int countdownShown_ = 0;
    double pauseRequestedDsp_ = 0;  // audio clock time of the latest pause request
    std::vector<HitTiming> hitTimings_;
    std::optional<PracticeSetup> practice_;
    double rate_ = 1;
    double zeroTrackSeconds_ = 0;  // the track time at startDsp: where the music was started from
    int passesDone_ = 0;
    // Pauses in audio clock seconds: the total of those over, and the one in progress (from when its
    // silence is heard to when the music is heard again; −1 = none / not yet scheduled).
    double pausedBeforeSeconds_ = 0;
    double pauseFromDsp_ = -1;
    double resumeAtDsp_ = -1;
};

}  // namespace Vellum::Music
