// Plays a recorded play back in the "Game" scene in place of the player: the lanes are pressed and
// released, and the special mode requested and ended, at the track times the recording judged them
// at, so the judgement sees the same inputs at any frame rate. The conductor takes the recorded note
// speed and timing offsets before the track starts; a replay of another chart is refused before any
// input. Its result is never submitted: the end of the play settles it locally.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "gameplay/replay/Replay.h"

class ScoreManager;

namespace Vellum::Music {

class TileActivator;

class ReplayPlayer : public engine::Component {
public:
    static ReplayPlayer* Instance();

    // Authored.
    std::shared_ptr<const Replay> replay;
    std::vector<engine::Ref<TileActivator>> lanes;  // by lane, 0 to 4
    engine::Ref<ScoreManager> scoreManager;
    std::shared_ptr<Quillon::SO::GameEvent> tryActivateSpecialEvent, scoreUploadedEvent;

    // Why the replay is not played back ("" while it is): it belongs to another chart.
    const std::string& Refusal() const { return refusal_; }
    // The message for a replay recorded on another chart than `chartText`, or "" when it is of that chart.
    static std::string RefusalFor(const Replay& replay, const std::string& chartText);

    // Bound to trackFinishedEvent in place of the submission: the shell's result becomes the played
    // back result (the recorded grade when it matches the recording), never a new best.
    void HandleTrackFinished();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void ApplyRecordedSettings();
    void Deliver(const ReplayEvent& e);
    size_t next_ = 0;
    bool checked_ = false;
    std::string refusal_;
};

}  // namespace Vellum::Music
