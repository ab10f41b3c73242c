// A demo track's note score, parsed from the compact text format of assets/content (see docs/content.md):
// header lines (title, artist, bpm, root, ...), step patterns per part, sections that loop patterns, and
// the order in which sections play. The result is a flat list of timed notes that both the music
// renderer and the chart maker read, so every chart tile sits on a note that sounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace content {

enum class Part { DRUMS, GUITAR, BASS, LEAD };

struct ScoreNote {
    Part part = Part::GUITAR;
    double startSeconds = 0;
    double lengthSeconds = 0;
    int key = 0;        // MIDI key
    int velocity = 100;  // 1..127
    bool chord = false;  // a power chord (root, fifth, octave)
    bool muted = false;  // a palm-muted chug
    bool accent = false;
};

struct Score {
    std::string identifier;
    std::string title;
    std::string artist;
    std::string description;
    std::string link;
    int difficulty = 1;
    int level = 1;
    int bpm = 120;
    int root = 40;  // MIDI key of the riff's root (E2)
    int grid = 4;   // steps per beat
    int guitarProgram = 30;
    int bassProgram = 33;
    int leadProgram = 29;
    bool isDebug = false;
    double leadInSeconds = 0.5;
    double excerptStartSeconds = 0;
    double lengthSeconds = 0;  // end of the last note
    std::vector<ScoreNote> notes;  // ascending start time
};

// Parses score text; nothing, with "line N: reason" in `error`, when the text is malformed.
std::optional<Score> ParseScore(const std::string& identifier, const std::string& text, std::string* error);

}  // namespace content
