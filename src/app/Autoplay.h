// A whole play of one chart, headless, by the perfect bot: the real "Game" scene on the headless
// platform and audio device, the chart and a silent clip served by an in-memory catalog under the
// track's addresses, and the result read at trackFinishedEvent.
//   Autoplay::Options o; o.chartText = text; o.fps = 30;
//   Autoplay::Result r = Autoplay::Run(o);   // r.error empty on success; r.ToJson() for the command line
// A chart run keeps its own temporary save store: it never touches the player's settings or results,
// and its replay is only handed back (Result::replay), not kept in the data folder.
// A catalog track's run uses the save store that is open, so its best result is kept like a real play's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameplay/PracticeSetup.h"

namespace engine {
class Runtime;
}
namespace Vellum::Music {
class Replay;
}
class Track;

class Autoplay {
public:
    struct Options {
        std::string chartText;
        std::string identifier = "autoplay";  // the track's identifier when the chart names none
        std::optional<double> audioSeconds;   // default: the last note's end + 2 s
        double pressOffsetSeconds = 0;
        // The player's audio offset for this play (nothing: the command line's, or the setting).
        std::optional<double> audioOffsetMs;
        double pressJitterSeconds = 0;   // each press up to this far early or late (seeded)
        double mashIntervalSeconds = 0;  // > 0: press all five keys together at this interval instead
        uint32_t seed = 1;
        std::optional<float> noteSpeedSeconds;  // default: the game's default (3 s shown in advance)
        double fps = 60;
        // The audio device has been open this long when the play starts (its clock counts from there).
        double uptimeSeconds = 0;
        int difficulty = 7;  // 7 and up play with the normal tiles
        // A catalog track to play instead of chartText: its chart and the current resolver's audio.
        std::shared_ptr<const Track> track;
        // After the track ends, wait this long (wall clock) for the backend's answer to the result;
        // 0 = do not wait (no backend).
        double backendWaitSeconds = 0;
        // A practice play (rate, start, looped section); a looped one plays its passes (at least one).
        std::optional<Vellum::Music::PracticeSetup> practice;
        // A recorded play to play back instead of the bot's presses (its note speed, offsets and
        // difficulty hold); refused when it was recorded on another chart. Never submitted.
        std::shared_ptr<const Vellum::Music::Replay> replay;
        // Runs after every frame (tests pause, inspect, or inject touches here).
        std::function<void(int64_t frame, engine::Runtime& runtime)> afterFrame;
    };
    struct Result {
        std::string error;  // empty on success
        int32_t perfect = 0, good = 0, fair = 0, missed = 0;
        int64_t score = 0;     // the shared score, cut to an integer
        float scoreExact = 0;  // the shared score as the game holds it
        int32_t maxStreak = 0;
        int32_t healthPoint = 0;
        std::vector<float> offsets;  // precision offset of every hit, in world units
        int64_t frames = 0;
        // Signed timing of every hit in milliseconds (press track time − note time; early < 0).
        std::vector<double> timingOffsetsMs;
        double startDsp = 0;  // the audio clock when the track's first sample was heard
        // The backend's graded answer, when one was awaited: {"isNewHighestScore":…, "stats":{…}}, or
        // {"error":"…"} when none came.
        std::string backendAnswer;
        // The replay recorded of this play (null when a replay was played back).
        std::shared_ptr<const Vellum::Music::Replay> replay;
        // {"perfect":…, "good":…, "fair":…, "missed":…, "score":…, "maxStreak":…, "offsets":[…],
        //  "timingOffsetsMs":[…]}
        std::string ToJson() const;
    };

    static Result Run(const Options& options);
};
