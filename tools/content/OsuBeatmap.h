// Reads an osu! beatmap (`.osu` text, "osu file format vN"): the sections [General] (AudioFilename,
// PreviewTime, Mode), [Metadata] (Title, Artist, Creator, Version, ...), [Difficulty] (CircleSize: the
// key count in osu!mania), [Events] (the background picture), [TimingPoints] and [HitObjects]. Only what
// an osu!mania import needs is kept; every other line is skipped.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct OsuTimingPoint {
    double timeMs = 0;
    double beatLengthMs = 500;  // for an uninherited point; inherited ones change scroll speed only
    bool uninherited = true;
};

struct OsuHitObject {
    double timeMs = 0;
    int column = 0;  // 0 .. keyCount-1, from the x position
    bool hold = false;
    double endTimeMs = 0;
};

struct OsuBeatmap {
    std::map<std::string, std::string> general, metadata;
    int mode = 0;      // 3 is osu!mania
    int keyCount = 0;  // CircleSize in osu!mania
    std::string backgroundFile;
    std::vector<OsuTimingPoint> timingPoints;
    std::vector<OsuHitObject> hitObjects;  // by time

    std::string Value(const std::map<std::string, std::string>& section, const std::string& key) const;
};

// The beatmap, or nothing with the reason (and its line) when the text is not one.
std::optional<OsuBeatmap> ReadOsuBeatmap(const std::string& text, std::string* error);

}  // namespace content
