// A five-fret guitar-game song's chart as read from its files (`notes.chart` or `notes.mid`): the tick
// resolution, the tempo map, the time signatures and, per difficulty, the gems and star-power phrases.
// Both readers fill this one shape, so the importer turns either file into the same Riffline charts.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content {

// Fret numbers as the song files give them: 0..4 green to orange; an open strum is kOpenFret.
inline constexpr int kOpenFret = 7;

struct TempoChange {
    int64_t tick = 0;
    double microsecondsPerBeat = 500000;  // 120 beats per minute
};

struct TimeSignature {
    int64_t tick = 0;
    int numerator = 4;
    int denominator = 4;
};

struct Gem {
    int64_t tick = 0;
    int fret = 0;
    int64_t sustainTicks = 0;
};

struct Phrase {
    int64_t tick = 0;
    int64_t lengthTicks = 0;
};

struct GuitarPart {
    std::vector<Gem> gems;          // by tick, then fret
    std::vector<Phrase> starPower;  // by tick
};

struct GuitarChart {
    int resolution = 192;  // ticks per beat (quarter note)
    std::vector<TempoChange> tempos;
    std::vector<TimeSignature> signatures;
    // "expert", "hard", "medium", "easy": the difficulties the file holds.
    std::map<std::string, GuitarPart> parts;

    // Seconds from tick 0 to `tick` through every tempo change (120 BPM before the first one).
    double SecondsAt(int64_t tick) const;
    // Sorts gems, phrases and the tempo map; call once a reader is done.
    void Normalize();
};

// The difficulty names in the order the importer offers them, hardest first.
inline const char* const kPartNames[] = {"expert", "hard", "medium", "easy"};

}  // namespace content
