#include "ChartFileReader.h"

#include <charconv>
#include <sstream>
#include <vector>

namespace content {

namespace {

// Far beyond any song (hours at any resolution), small enough that tick sums never overflow.
constexpr int64_t kLastTick = int64_t{1} << 40;

std::string Trim(const std::string& s) {
    size_t from = 0, to = s.size();
    while (from < to && (s[from] == ' ' || s[from] == '\t' || s[from] == '\r' || s[from] == '\n')) ++from;
    while (to > from && (s[to - 1] == ' ' || s[to - 1] == '\t' || s[to - 1] == '\r' || s[to - 1] == '\n'))
        --to;
    return s.substr(from, to - from);
}

std::vector<std::string> Words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ParseInt(const std::string& text, int64_t& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseDouble(const std::string& text, double& out) {
    std::istringstream in(text);
    in >> out;
    return static_cast<bool>(in) && in.peek() == std::char_traits<char>::eof();
}

std::string PartOfSection(const std::string& section) {
    if (section == "ExpertSingle") return "expert";
    if (section == "HardSingle") return "hard";
    if (section == "MediumSingle") return "medium";
    if (section == "EasySingle") return "easy";
    return "";
}

// Forced-strum and tap markers (frets 5 and 6) change how a gem is played on a guitar controller; every
// gem is a tap on a lane here, so they are read and dropped.
bool IsPlayingMarker(int64_t fret) {
    return fret == 5 || fret == 6;
}

}  // namespace

std::optional<ChartFileSong> ReadChartFile(const std::string& source, std::string* error) {
    ChartFileSong song;
    std::string text = source.rfind("\xEF\xBB\xBF", 0) == 0 ? source.substr(3) : source;
    std::istringstream in(text);
    std::string section;
    bool inBody = false;
    bool sawSync = false;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<ChartFileSong> {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = Trim(raw);
        if (line.empty()) continue;
        if (!inBody) {
            if (line.front() == '[' && line.back() == ']') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            if (line == "{" && !section.empty()) {
                inBody = true;
                if (const std::string part = PartOfSection(section); !part.empty()) song.chart.parts[part];
                continue;
            }
            return fail("expected a [Section] followed by {");
        }
        if (line == "}") {
            inBody = false;
            section.clear();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return fail("expected 'key = value' in [" + section + "]");
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (section == "Song") {
            if (key == "Resolution") {
                int64_t resolution = 0;
                if (!ParseInt(value, resolution) || resolution <= 0 || resolution > 1000000)
                    return fail("Resolution must be a positive whole number");
                song.chart.resolution = static_cast<int>(resolution);
            } else if (key == "Offset") {
                if (!ParseDouble(value, song.offsetSeconds))
                    return fail("Offset must be a number of seconds");
            }
            continue;
        }
        const bool isSync = section == "SyncTrack";
        const std::string part = PartOfSection(section);
        if (!isSync && part.empty()) continue;  // [Events] and other instruments
        int64_t tick = 0;
        if (!ParseInt(key, tick) || tick < 0 || tick > kLastTick)
            return fail("an event needs a tick of 0 or more, not '" + key + "'");
        const std::vector<std::string> words = Words(value);
        if (words.empty()) return fail("an empty event");
        std::vector<int64_t> numbers;
        for (size_t i = 1; i < words.size(); ++i) {
            int64_t n = 0;
            if (!ParseInt(words[i], n)) {
                numbers.clear();
                break;
            }
            numbers.push_back(n);
        }
        if (isSync) {
            sawSync = true;
            if (words[0] == "B") {
                if (numbers.size() != 1 || numbers[0] <= 0) return fail("a tempo needs one positive value");
                song.chart.tempos.push_back({tick, 60.0 * 1e6 * 1000.0 / static_cast<double>(numbers[0])});
            } else if (words[0] == "TS") {
                if (numbers.empty() || numbers[0] <= 0 || numbers.size() > 2 ||
                    (numbers.size() == 2 && numbers[1] > 6))
                    return fail("a time signature needs a numerator (and a power of two)");
                song.chart.signatures.push_back(
                    {tick, static_cast<int>(numbers[0]), numbers.size() == 2 ? 1 << numbers[1] : 4});
            }
            continue;  // anchors and anything newer
        }
        GuitarPart& guitar = song.chart.parts[part];
        if (words[0] == "N") {
            if (numbers.size() != 2 || numbers[1] < 0 || numbers[1] > kLastTick)
                return fail("a note needs a fret and a length");
            const int64_t fret = numbers[0];
            if (IsPlayingMarker(fret)) continue;
            if ((fret < 0 || fret > 4) && fret != kOpenFret)
                return fail("fret " + std::to_string(fret) + " needs more than five lanes");
            guitar.gems.push_back({tick, static_cast<int>(fret), numbers[1]});
        } else if (words[0] == "S") {
            if (numbers.size() != 2 || numbers[1] < 0 || numbers[1] > kLastTick)
                return fail("a phrase needs a kind and a length");
            if (numbers[0] == 2) guitar.starPower.push_back({tick, numbers[1]});
        }
    }
    if (inBody) return fail("the section [" + section + "] is not closed");
    if (!sawSync) {
        *error = "no [SyncTrack] section (no tempo)";
        return std::nullopt;
    }
    song.chart.Normalize();
    return song;
}

}  // namespace content
