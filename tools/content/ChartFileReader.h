// Reads the text `.chart` format of five-fret guitar songs: `[Song]` (Resolution, Offset), `[SyncTrack]`
// (tempo "B" in thousandths of a beat per minute, time signature "TS"), `[Events]` (ignored) and the
// guitar sections `[ExpertSingle]`, `[HardSingle]`, `[MediumSingle]`, `[EasySingle]` with notes "N fret
// length" and star-power phrases "S 2 length". Other instruments' sections are skipped.
#pragma once

#include <optional>
#include <string>

#include "GuitarChart.h"

namespace content {

struct ChartFileSong {
    GuitarChart chart;
    double offsetSeconds = 0;  // [Song] Offset: audio that comes before tick 0
};

// The song, or nothing with the reason (with its line number) when the text is not a readable chart.
std::optional<ChartFileSong> ReadChartFile(const std::string& text, std::string* error);

}  // namespace content
