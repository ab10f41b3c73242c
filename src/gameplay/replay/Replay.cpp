#include "gameplay/replay/Replay.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/catalog/Sha256.h"

namespace Vellum::Music {

namespace {

static_assert(std::endian::native == std::endian::little,
              "the replay format is written as the machine holds it");

constexpr uint16_t KNOWN_FLAGS = 0;
constexpr uint8_t LANE_COUNT = 5;
constexpr double MAX_OFFSET_SECONDS = 1.0;

void Append(std::string& out, const void* data, size_t size) {
    out.append(static_cast<const char*>(data), size);
}

template <class T>
void Put(std::string& out, T value) {
    Append(out, &value, sizeof value);
}

// Reads fixed-size values from the front of a byte string; any read past the end fails the reader.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    template <class T>
    bool Get(T& value) {
        if (bytes_.size() < sizeof value) return false;
        std::memcpy(&value, bytes_.data(), sizeof value);
        bytes_.remove_prefix(sizeof value);
        return true;
    }
    bool Take(size_t size, std::string_view& out) {
        if (bytes_.size() < size) return false;
        out = bytes_.substr(0, size);
        bytes_.remove_prefix(size);
        return true;
    }
    size_t left() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

engine::Error Fail(const std::string& reason) {
    return engine::Error{engine::ErrorCode::Unreadable, reason};
}

bool IsKnownKind(uint8_t kind) {
    return kind <= static_cast<uint8_t>(ReplayEventKind::SPECIAL_END);
}

}  // namespace

std::array<uint8_t, 32> Replay::HashOfChart(std::string_view chartText) {
    const std::string hex = engine::Sha256::HexOf(chartText);
    std::array<uint8_t, 32> hash{};
    for (size_t i = 0; i < hash.size() && 2 * i + 1 < hex.size(); ++i)
        hash[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return hash;
}

std::string Replay::HexOf(const std::array<uint8_t, 32>& hash) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t b : hash) {
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 15];
    }
    return hex;
}

std::string Replay::Serialize() const {
    std::string out;
    out.reserve(128 + trackIdentifier.size() + events.size() * EVENT_BYTES);
    Append(out, MAGIC, sizeof MAGIC);
    Put<uint16_t>(out, VERSION);
    Put<uint16_t>(out, KNOWN_FLAGS);
    Append(out, chartHash.data(), chartHash.size());
    const size_t idBytes = std::min(trackIdentifier.size(), MAX_IDENTIFIER_BYTES);
    Put<uint16_t>(out, static_cast<uint16_t>(idBytes));
    Append(out, trackIdentifier.data(), idBytes);
    Put<int32_t>(out, difficulty);
    Put<float>(out, noteSpeedSeconds);
    Put<double>(out, audioOffsetSeconds);
    Put<double>(out, visualOffsetSeconds);
    Put<int64_t>(out, recordedAtUnixSeconds);
    for (int32_t v : {score, grade, maxStreak, perfect, good, fair, missed}) Put<int32_t>(out, v);
    Put<uint32_t>(out, static_cast<uint32_t>(events.size()));
    for (const ReplayEvent& e : events) {
        Put<double>(out, e.trackSeconds);
        Put<uint8_t>(out, static_cast<uint8_t>((static_cast<uint8_t>(e.kind) << 4) | (e.lane & 15)));
    }
    return out;
}

engine::Result<Replay> Replay::Parse(std::string_view bytes) {
    Cursor in(bytes);
    std::string_view magic;
    if (!in.Take(sizeof MAGIC, magic) || std::memcmp(magic.data(), MAGIC, sizeof MAGIC) != 0)
        return Fail("not a replay file");
    uint16_t version = 0, flags = 0;
    if (!in.Get(version) || !in.Get(flags)) return Fail("the replay is cut short");
    if (version > VERSION)
        return Fail("the replay is of a newer version (" + std::to_string(version) +
                    ") than this game reads (" + std::to_string(VERSION) + ")");
    if (version == 0) return Fail("the replay's version is 0");
    if (flags & ~KNOWN_FLAGS) return Fail("the replay uses features this game does not know");

    Replay r;
    std::string_view hash, identifier;
    uint16_t idBytes = 0;
    if (!in.Take(r.chartHash.size(), hash) || !in.Get(idBytes)) return Fail("the replay is cut short");
    std::memcpy(r.chartHash.data(), hash.data(), r.chartHash.size());
    if (idBytes > MAX_IDENTIFIER_BYTES) return Fail("the replay's track identifier is too long");
    if (!in.Take(idBytes, identifier)) return Fail("the replay is cut short");
    r.trackIdentifier = std::string(identifier);
    int32_t counts[7];
    if (!in.Get(r.difficulty) || !in.Get(r.noteSpeedSeconds) || !in.Get(r.audioOffsetSeconds) ||
        !in.Get(r.visualOffsetSeconds) || !in.Get(r.recordedAtUnixSeconds))
        return Fail("the replay is cut short");
    for (int32_t& c : counts)
        if (!in.Get(c)) return Fail("the replay is cut short");
    r.score = counts[0];
    r.grade = counts[1];
    r.maxStreak = counts[2];
    r.perfect = counts[3];
    r.good = counts[4];
    r.fair = counts[5];
    r.missed = counts[6];
    if (!std::isfinite(r.noteSpeedSeconds) || !(r.noteSpeedSeconds > 0))
        return Fail("the replay's note speed is not a positive number of seconds");
    if (!std::isfinite(r.audioOffsetSeconds) || !std::isfinite(r.visualOffsetSeconds) ||
        std::abs(r.audioOffsetSeconds) > MAX_OFFSET_SECONDS ||
        std::abs(r.visualOffsetSeconds) > MAX_OFFSET_SECONDS)
        return Fail("the replay's timing offsets are out of range");

    uint32_t count = 0;
    if (!in.Get(count)) return Fail("the replay is cut short");
    if (count > MAX_EVENTS) return Fail("the replay holds more events than any play can");
    if (in.left() != static_cast<size_t>(count) * EVENT_BYTES)
        return Fail(in.left() < static_cast<size_t>(count) * EVENT_BYTES
                        ? "the replay is cut short"
                        : "the replay has bytes past its end");
    r.events.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        ReplayEvent e;
        uint8_t code = 0;
        in.Get(e.trackSeconds);
        in.Get(code);
        const uint8_t kind = code >> 4;
        e.lane = code & 15;
        if (!std::isfinite(e.trackSeconds)) return Fail("a replay event's time is not a number");
        if (!IsKnownKind(kind)) return Fail("a replay event is of an unknown kind");
        if (e.lane >= LANE_COUNT) return Fail("a replay event names a lane outside 0 to 4");
        e.kind = static_cast<ReplayEventKind>(kind);
        r.events.push_back(e);
    }
    return r;
}

}  // namespace Vellum::Music
