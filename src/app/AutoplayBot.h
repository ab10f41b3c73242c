// A perfect player for scripted runs: presses each note's lane key at the note's time plus a chosen
// offset and holds long notes until their hold is complete. Key events are injected with the exact
// platform time at which the track clock reads the press time, so the judgement sees them as a player's
// keys would be seen, whatever the frame rate. It also records each hit's precision offset and notices
// the end of the track. With jitter it is an honest but imperfect player; with a mash interval it is
// the player who hits every key all the time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ValueAsset.h"
#include "engine/input/Key.h"
#include "engine/runtime/Component.h"
#include "records/Note.h"

namespace Vellum::Music {
class Conductor;
}

class AutoplayBot : public engine::Component {
public:
    // Set before the bot wakes.
    std::vector<Vellum::Music::Data::Note> notes;
    double pressOffsetSeconds = 0;  // added to every press and release (positive = late)
    // Each press lands up to this far before or after its time, uniformly, drawn from `seed`.
    double pressJitterSeconds = 0;
    // When positive, the bot ignores the chart's lanes and presses all five keys together every this
    // many seconds from the start to past the last note (the mashing player).
    double mashIntervalSeconds = 0;
    uint32_t seed = 1;
    double tapHoldSeconds = 0.05;  // how long a short note's key stays down
    // Long notes are let go this long after their end, so the hold always completes on the game's
    // frame clock before the release arrives.
    double longReleaseMarginSeconds = 0.1;

    // Filled during the play.
    std::vector<float> offsets;  // precision offset of each judged hit, in order
    bool finished = false;       // trackFinishedEvent has been raised
    bool scoreUploaded = false;  // the backend's answer to the result has been handled

    void Awake() override;
    void Start() override;
    void Update() override;

    void HandleTileActivated();
    void HandleTrackFinished();
    void HandleScoreUploaded() { scoreUploaded = true; }

private:
    void PlanChart();
    void PlanMash();
    struct KeyEvent {
        double trackSeconds;
        int lane;
        bool down;
        double noteSeconds;  // the time of the note the key is for
    };
    // A practice plays part of the chart, maybe again and again: each pass presses the notes it holds.
    void BeginPass(const Vellum::Music::Conductor& conductor);
    std::vector<KeyEvent> events_;
    size_t next_ = 0;
    int pass_ = -1;
    double passFromSeconds_ = 0, passEndSeconds_ = 0;
    std::shared_ptr<Quillon::SO::FloatAsset> lastPrecision_;
    engine::Key laneKeys_[5]{engine::Key::D, engine::Key::F, engine::Key::SPACE, engine::Key::J,
                             engine::Key::K};
};
