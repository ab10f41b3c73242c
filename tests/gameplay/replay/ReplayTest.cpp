// The replay file: what is written reads back the same, and damaged or foreign bytes are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "gameplay/replay/Replay.h"

namespace {

using Vellum::Music::Replay;
using Vellum::Music::ReplayEvent;
using Vellum::Music::ReplayEventKind;

Replay Sample() {
    Replay r;
    r.chartHash = Replay::HashOfChart("{\"notes\":[]}");
    r.trackIdentifier = "through_the_mist";
    r.difficulty = 6;
    r.noteSpeedSeconds = 2.5f;
    r.audioOffsetSeconds = 0.037;
    r.visualOffsetSeconds = -0.012;
    r.recordedAtUnixSeconds = 1766620800;
    r.score = 160273;
    r.grade = 4;
    r.maxStreak = 424;
    r.perfect = 236;
    r.good = 188;
    r.events = {{1.0000000000001, ReplayEventKind::PRESS, 4},
                {1.05, ReplayEventKind::RELEASE, 4},
                {-0.25, ReplayEventKind::SPECIAL_REQUEST, 0},
                {10.000000001, ReplayEventKind::SPECIAL_END, 0}};
    return r;
}

// Overwrites the bytes at `offset` with `value`.
template <class T>
std::string Patched(std::string bytes, size_t offset, T value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

TEST(ReplayTest, AReplayReadsBackExactlyAsWrittenDownToTheLastBitOfEveryTime) {
    const Replay r = Sample();
    const std::string bytes = r.Serialize();
    auto back = Replay::Parse(bytes);
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, r);
    EXPECT_TRUE(back->IsOfChart("{\"notes\":[]}"));
    EXPECT_FALSE(back->IsOfChart("{\"notes\":[] }"));
    // Nine bytes per event on top of a fixed header and the identifier.
    EXPECT_EQ(bytes.size() - Replay().Serialize().size(), r.trackIdentifier.size() + 4 * Replay::EVENT_BYTES);
}

TEST(ReplayTest, EveryCutShortFileIsRefusedAndNoneCrashesTheReader) {
    const std::string bytes = Sample().Serialize();
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto cut = Replay::Parse(std::string_view(bytes).substr(0, n));
        ASSERT_FALSE(cut) << n;
        EXPECT_FALSE(cut.error().message.empty());
    }
}

TEST(ReplayTest, ForeignOrDamagedContentIsRefusedWithItsReason) {
    const std::string bytes = Sample().Serialize();
    const size_t events = bytes.size() - 4 * Replay::EVENT_BYTES;
    const size_t noteSpeedAt = 4 + 2 + 2 + 32 + 2 + Sample().trackIdentifier.size() + 4;
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"other magic", "RIFF" + bytes.substr(4), "not a replay file"},
        {"a newer version", Patched<uint16_t>(bytes, 4, Replay::VERSION + 1), "newer version"},
        {"unknown flags", Patched<uint16_t>(bytes, 6, 1), "features"},
        {"bytes past the end", bytes + "x", "past its end"},
        {"a lane beyond 4", Patched<uint8_t>(bytes, events + 8, 0x05), "lane"},
        {"an unknown kind", Patched<uint8_t>(bytes, events + 8, 0x70), "unknown kind"},
        {"a time that is not a number",
         Patched<double>(bytes, events, std::numeric_limits<double>::quiet_NaN()), "not a number"},
        {"a note speed of 0", Patched<float>(bytes, noteSpeedAt, 0.0f), "note speed"},
        {"an infinite offset",
         Patched<double>(bytes, noteSpeedAt + 4, std::numeric_limits<double>::infinity()), "offsets"},
        {"more events than bytes", Patched<uint32_t>(bytes, events - 4, 5), "cut short"},
        {"an absurd event count", Patched<uint32_t>(bytes, events - 4, 0xffffffffu), "more events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto refused = Replay::Parse(c.bytes);
        ASSERT_FALSE(refused) << c.reason;
        EXPECT_NE(refused.error().message.find(c.reason), std::string::npos) << refused.error().message;
    }
}

}  // namespace
