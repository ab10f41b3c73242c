// How a practice play runs: at a rate with the pitch kept, from a chosen place in the track, and
// optionally round a section again and again. A practice play is never submitted nor kept as a best.
//   PracticeSetup p; p.rate = 0.75; p.startSeconds = 30; p.loopEndSeconds = 45;  // loop 30 s to 45 s
//   Conductor::SetPractice(p);  // for the next play and its restarts, until the play goes back to the menu
#pragma once

#include <optional>
#include <string>

namespace Vellum::Music {

struct PracticeSetup {
    static constexpr double MIN_RATE = 0.5;
    static constexpr double MAX_RATE = 1.5;

    double rate = 1;          // track seconds per second of the audio clock, MIN_RATE to MAX_RATE
    double startSeconds = 0;  // the track time the play starts at; notes before it are left out
    // The section looped: from loopStartSeconds (at most startSeconds) to loopEndSeconds, when set.
    double loopStartSeconds = 0;
    std::optional<double> loopEndSeconds;
    int passes = 0;  // passes of the section before the play ends; 0 = until the player leaves

    bool Loops() const { return loopEndSeconds.has_value(); }
    // Why the setup cannot be played (empty when it can): a rate out of range, a negative start, a
    // section that ends before it begins or does not hold the start.
    std::string Problem() const;
    // "0.75x from 30.0 s, loop 30.0-45.0 s" (for the log).
    std::string Describe() const;
    // "0.75× · loop 30.0–45.0 s" or "0.75× from 30.0 s" (shown during the play).
    std::string ShortLabel() const;
};

}  // namespace Vellum::Music
