// Reads a guitar song's standard MIDI file (`notes.mid`, format 0 or 1) in the layout five-fret guitar
// games use: the tempo map and time signatures on the first track, the guitar on the track named
// "PART GUITAR" with each difficulty's five gems on its own key range (easy 60-64, medium 72-76,
// hard 84-88, expert 96-100; green to orange), sustains from the notes' lengths and star power on key 116.
#pragma once

#include <optional>
#include <string>

#include "GuitarChart.h"

namespace content {

// The chart, or nothing with the reason when the bytes are not such a MIDI file or have no guitar part.
std::optional<GuitarChart> ReadMidiSong(const std::string& bytes, std::string* error);

}  // namespace content
