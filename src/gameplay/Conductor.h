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
#include "gameplay/TileColor.h"
#include "records/TrackData.h"

class Track;
class TrackAnnounceText;
class VictoryPanel;

namespace engine {
class AudioSource;
class GameObject;
}  // namespace engine

namespace Vellum::Music {

class Conductor : public engine::Component {
public:
    // The conductor of the running "Game" scene, or null.
    static Conductor* Instance();

    // Authored.
    engine::TemplateRef tileTemplate, tileLongTemplate;
    engine::TemplateRef tileDoubleTemplate, tileDoubleLongTemplate;  // the bigger tiles of easier tracks
    engine::TemplateRef tileLongMarkerTemplate;
    std::vector<engine::Ref<engine::GameObject>> laneSpawnPoints;  // lanes 0 to 4, top of the playfield
    engine::Ref<engine::GameObject> laneTapPoint;      // its height is the tap line
    engine::Ref<engine::GameObject> laneDespawnPoint;  // its height is where tiles end their fall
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

    // Run time.
    float timeShownInAdvance = 3;  // seconds a tile is shown before its time; the fall speed's scale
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
    // Length of the clip the audio player holds, or 0.
    float trackTotalDuration() const;
    bool UseBiggerTile() const;
    // The track time at platform time `platformSeconds` (an input event's stamp), computed as the play
    // clock computes it: (audio clock then − paused time) − start. While paused or before the start it is
    // the standing track time.
    double TrackTimeAt(double platformSeconds) const;
    // The audio clock time at which the running play reaches `trackSeconds`, taking every pause heard
    // or scheduled so far into account (while paused: as if resumed now).
    double DspTimeOfTrackSeconds(double trackSeconds) const;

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

    bool isLeaving_ = false;
    std::vector<HitTiming> hitTimings_;
    // Pauses in audio clock seconds: the total of those over, and the one in progress (from when its
    // silence is heard to when the music is heard again; −1 = none / not yet scheduled).
    double pausedBeforeSeconds_ = 0;
    double pauseFromDsp_ = -1;
    double resumeAtDsp_ = -1;
};

}  // namespace Vellum::Music
