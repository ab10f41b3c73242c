#include "MidiSongReader.h"

#include <array>
#include <cstdint>

namespace content {

namespace {

constexpr int kStarPowerKey = 116;
// Lowest key of each difficulty's five gems.
constexpr std::array<std::pair<int, const char*>, 4> kGemRanges = {
    {{60, "easy"}, {72, "medium"}, {84, "hard"}, {96, "expert"}}};

class ByteReader {
public:
    ByteReader(const std::string& bytes, size_t from, size_t to) : bytes_(bytes), at_(from), end_(to) {}
    bool AtEnd() const { return at_ >= end_; }
    bool Byte(uint8_t& out) {
        if (at_ >= end_) return false;
        out = static_cast<uint8_t>(bytes_[at_++]);
        return true;
    }
    bool Peek(uint8_t& out) const {
        if (at_ >= end_) return false;
        out = static_cast<uint8_t>(bytes_[at_]);
        return true;
    }
    // A variable-length quantity: at most four bytes of seven bits each.
    bool Quantity(uint32_t& out) {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Take(size_t count, std::string& out) {
        if (count > end_ - at_) return false;
        out = bytes_.substr(at_, count);
        at_ += count;
        return true;
    }
    bool Skip(size_t count) {
        if (count > end_ - at_) return false;
        at_ += count;
        return true;
    }

private:
    const std::string& bytes_;
    size_t at_;
    size_t end_;
};

bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

uint32_t BigEndian(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

struct NoteEvent {
    int64_t tick;
    int key;
    bool on;
};

struct TrackEvents {
    std::string name;
    std::vector<NoteEvent> notes;
    std::vector<TempoChange> tempos;
    std::vector<TimeSignature> signatures;
};

bool ReadTrack(ByteReader reader, TrackEvents& track, std::string* error) {
    int64_t tick = 0;
    uint8_t running = 0;
    while (!reader.AtEnd()) {
        uint32_t delta = 0;
        if (!reader.Quantity(delta)) return Fail(error, "a damaged event time");
        tick += delta;
        uint8_t status = 0;
        if (!reader.Peek(status)) return Fail(error, "an event without data");
        if (status & 0x80)
            reader.Byte(status);
        else if (running)
            status = running;
        else
            return Fail(error, "data without a status byte");

        if (status == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            std::string data;
            if (!reader.Byte(type) || !reader.Quantity(length) || !reader.Take(length, data))
                return Fail(error, "a damaged meta event");
            if (type == 0x03) track.name = data;
            if (type == 0x51 && data.size() == 3)
                track.tempos.push_back({tick, static_cast<double>(BigEndian(data, 0, 3))});
            if (type == 0x58 && data.size() >= 2 && static_cast<uint8_t>(data[1]) <= 6)
                track.signatures.push_back(
                    {tick, static_cast<uint8_t>(data[0]), 1 << static_cast<uint8_t>(data[1])});
            if (type == 0x2F) break;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!reader.Quantity(length) || !reader.Skip(length))
                return Fail(error, "a damaged system event");
            continue;
        }
        running = status;
        const uint8_t kind = status & 0xF0;
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        uint8_t data[2] = {0, 0};
        for (int i = 0; i < dataBytes; ++i)
            if (!reader.Byte(data[i])) return Fail(error, "a damaged channel event");
        if (kind == 0x90 || kind == 0x80)
            track.notes.push_back({tick, data[0] & 0x7F, kind == 0x90 && data[1] > 0});
    }
    return true;
}

// Pairs each note-on with the next note-off of the same key.
void AddGuitar(const TrackEvents& track, GuitarChart& chart) {
    std::array<int64_t, 128> openedAt;
    openedAt.fill(-1);
    for (const auto& [low, name] : kGemRanges) chart.parts[name];
    auto close = [&](int key, int64_t tick) {
        const int64_t start = openedAt[key];
        openedAt[key] = -1;
        if (start < 0) return;
        if (key == kStarPowerKey) {
            for (auto& [name, part] : chart.parts) part.starPower.push_back({start, tick - start});
            return;
        }
        for (const auto& [low, name] : kGemRanges)
            if (key >= low && key < low + 5)
                chart.parts[name].gems.push_back({start, key - low, tick - start});
    };
    for (const NoteEvent& e : track.notes) {
        if (openedAt[e.key] >= 0) close(e.key, e.tick);
        if (e.on) openedAt[e.key] = e.tick;
    }
    for (int key = 0; key < 128; ++key) close(key, openedAt[key]);
    // Parts the file leaves empty are not difficulties it offers.
    for (auto it = chart.parts.begin(); it != chart.parts.end();)
        it = it->second.gems.empty() ? chart.parts.erase(it) : std::next(it);
}

}  // namespace

std::optional<GuitarChart> ReadMidiSong(const std::string& bytes, std::string* error) {
    if (bytes.size() < 14 || bytes.compare(0, 4, "MThd") != 0 || BigEndian(bytes, 4, 4) < 6) {
        *error = "not a standard MIDI file";
        return std::nullopt;
    }
    const uint32_t format = BigEndian(bytes, 8, 2);
    const uint32_t division = BigEndian(bytes, 12, 2);
    if (format > 1) {
        Fail(error, "MIDI format " + std::to_string(format) + " is not read");
        return std::nullopt;
    }
    if (division == 0 || (division & 0x8000)) {
        Fail(error, "a MIDI file timed in SMPTE frames is not read");
        return std::nullopt;
    }
    GuitarChart chart;
    chart.resolution = static_cast<int>(division);
    bool sawGuitar = false;
    size_t at = 8 + BigEndian(bytes, 4, 4);
    for (int index = 0; at + 8 <= bytes.size(); ++index) {
        const uint32_t length = BigEndian(bytes, at + 4, 4);
        if (length > bytes.size() - at - 8) {
            Fail(error, "a MIDI track runs past the end of the file");
            return std::nullopt;
        }
        if (bytes.compare(at, 4, "MTrk") == 0) {
            TrackEvents track;
            if (!ReadTrack(ByteReader(bytes, at + 8, at + 8 + length), track, error)) {
                *error = "track " + std::to_string(index) + ": " + *error;
                return std::nullopt;
            }
            chart.tempos.insert(chart.tempos.end(), track.tempos.begin(), track.tempos.end());
            chart.signatures.insert(chart.signatures.end(), track.signatures.begin(), track.signatures.end());
            if (track.name == "PART GUITAR" && !sawGuitar) {
                AddGuitar(track, chart);
                sawGuitar = true;
            }
        }
        at += 8 + length;
    }
    if (!sawGuitar || chart.parts.empty()) {
        *error = "no guitar part (no track named PART GUITAR with gems)";
        return std::nullopt;
    }
    chart.Normalize();
    return chart;
}

}  // namespace content
