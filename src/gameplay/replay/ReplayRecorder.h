// Records the running play for its replay: every judged press and release of a lane and every request
// for and end of the special mode, at the track time the judgement used. When the play's result is
// settled (scoreUploadedEvent) it becomes a Replay with the chart's hash, the settings that shaped the
// judgement and the result; it is kept in the replay library and as the last play.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/runtime/Component.h"
#include "gameplay/replay/Replay.h"

namespace Vellum::Music {

class ReplayRecorder : public engine::Component {
public:
    // The recorder of the running "Game" scene, or null (no recorder while a replay is watched).
    static ReplayRecorder* Instance();

    // Authored: whether finished plays go into the data folder's replay library (scripted runs of a
    // chart file keep nothing on the player's device).
    bool keepInLibrary = true;

    void Record(ReplayEventKind kind, int32_t lane, double judgedTrackSeconds);
    // An event of the special mode, at the running play clock less the audio offset.
    void RecordSpecial(ReplayEventKind kind);
    const std::vector<ReplayEvent>& Events() const { return events_; }

    // The replay of the play so far, with the result as the scoring holds it now.
    std::shared_ptr<Replay> Build() const;
    // Bound to scoreUploadedEvent: the result is settled; the replay is kept (once per play).
    void HandleResultSettled();
    // The replay kept at the end of the play, or null before.
    const std::shared_ptr<const Replay>& Finished() const { return finished_; }

    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<ReplayEvent> events_;
    std::shared_ptr<const Replay> finished_;
};

}  // namespace Vellum::Music
