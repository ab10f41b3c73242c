// Turns the onsets of a piece of music into a chart at a difficulty: picks the strongest onsets that keep
// a minimum spacing (shorter as the difficulty grows), makes long notes of sustained notes, and lays the
// notes out over the five lanes following the melody's contour. Also checks any chart text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Score.h"

namespace content {

struct Onset {
    double seconds = 0;
    double sustainSeconds = 0;  // how long the note sounds; 0 for percussive hits
    int pitch = -1;             // MIDI key, or -1 when unpitched
    double strength = 1;        // higher is kept first
    int drum = -1;              // MIDI drum key for drum hits
};

struct ChartNote {
    double offsetSeconds = 0;
    int lane = 0;
    bool isLong = false;
    double longNoteDuration = 0;
};

// Seconds that must separate two notes at a difficulty 1..10.
double MinimumGapSeconds(int difficulty);
std::vector<Onset> OnsetsOfScore(const Score& score);
std::vector<ChartNote> MakeChart(std::vector<Onset> onsets, int difficulty);
// The chart text the game reads.
std::string ChartText(const std::string& identifier, int bpm, const std::vector<ChartNote>& notes);
// Why a chart cannot be played with audio lasting `audioSeconds`: not JSON, no "notes", unsorted notes,
// a lane outside 0..4, or a note (or the end of a held note) beyond the audio's end. Nothing when sound.
std::optional<std::string> CheckChart(const std::string& text, double audioSeconds);

}  // namespace content
