// A recorded play: the chart it was played on (by hash), the settings that shape the judgement (note
// speed, timing offsets, tile size), the result it reached and every input in order. Its binary form
// is compact, little-endian and versioned (docs/replays.md):
//   std::string bytes = replay.Serialize();
//   engine::Result<Replay> back = Replay::Parse(bytes);   // an error with the reason when unreadable
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Result.h"
#include "gameplay/replay/ReplayEvent.h"

namespace Vellum::Music {

class Replay {
public:
    static constexpr char MAGIC[4] = {'R', 'F', 'R', 'P'};
    static constexpr uint16_t VERSION = 1;
    static constexpr size_t MAX_IDENTIFIER_BYTES = 256;
    static constexpr uint32_t MAX_EVENTS = 1u << 22;  // far beyond any chart; bounds what a file may ask for
    static constexpr size_t EVENT_BYTES = 9;          // f64 track seconds, one byte of kind and lane

    std::array<uint8_t, 32> chartHash{};  // SHA-256 of the chart text played
    std::string trackIdentifier;
    int32_t difficulty = 7;      // 6 or less played with the bigger tiles on the lowered playfield
    float noteSpeedSeconds = 3;  // how long a tile was shown before its time
    double audioOffsetSeconds = 0;
    double visualOffsetSeconds = 0;
    int64_t recordedAtUnixSeconds = 0;
    // The result the play reached (grade −1: none was given).
    int32_t score = 0, grade = -1, maxStreak = 0, perfect = 0, good = 0, fair = 0, missed = 0;
    std::vector<ReplayEvent> events;  // in the order they were judged

    // The hash a chart text is recorded under.
    static std::array<uint8_t, 32> HashOfChart(std::string_view chartText);
    bool IsOfChart(std::string_view chartText) const { return chartHash == HashOfChart(chartText); }
    std::string ChartHashHex() const { return HexOf(chartHash); }
    static std::string HexOf(const std::array<uint8_t, 32>& hash);

    std::string Serialize() const;
    // Reads a replay; refuses a newer version, a damaged or truncated file and values the judgement
    // cannot use (a lane outside 0 to 4, times or offsets that are not finite, a note speed ≤ 0).
    static engine::Result<Replay> Parse(std::string_view bytes);

    bool operator==(const Replay&) const = default;
};

}  // namespace Vellum::Music
