#include "OsuBeatmap.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace content {

namespace {

std::string Trim(const std::string& s) {
    size_t from = 0, to = s.size();
    while (from < to && std::isspace(static_cast<unsigned char>(s[from]))) ++from;
    while (to > from && std::isspace(static_cast<unsigned char>(s[to - 1]))) --to;
    return s.substr(from, to - from);
}

std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(s);
    while (std::getline(in, part, by)) parts.push_back(Trim(part));
    return parts;
}

// A finite number within a sane range (times of hours at most), or nothing.
std::optional<double> Number(const std::string& text) {
    std::istringstream in(text);
    double value = 0;
    in >> value;
    if (!in || in.peek() != std::char_traits<char>::eof() || !std::isfinite(value) || std::abs(value) > 1e9)
        return std::nullopt;
    return value;
}

}  // namespace

std::string OsuBeatmap::Value(const std::map<std::string, std::string>& section,
                              const std::string& key) const {
    auto it = section.find(key);
    return it == section.end() ? "" : it->second;
}

std::optional<OsuBeatmap> ReadOsuBeatmap(const std::string& source, std::string* error) {
    std::istringstream in(source.rfind("\xEF\xBB\xBF", 0) == 0 ? source.substr(3) : source);
    OsuBeatmap map;
    std::string section, line;
    int lineNumber = 0;
    auto fail = [&](const std::string& why) -> std::optional<OsuBeatmap> {
        *error = "line " + std::to_string(lineNumber) + ": " + why;
        return std::nullopt;
    };
    bool sawHeader = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (!sawHeader) {
            if (line.rfind("osu file format v", 0) != 0)
                return fail("not an osu! beatmap (no \"osu file format\" line)");
            sawHeader = true;
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        if (section == "General" || section == "Metadata" || section == "Difficulty") {
            const size_t colon = line.find(':');
            if (colon == std::string::npos) continue;
            const std::string key = Trim(line.substr(0, colon)), value = Trim(line.substr(colon + 1));
            if (section == "General") map.general[key] = value;
            if (section == "Metadata") map.metadata[key] = value;
            if (section == "General" && key == "Mode") map.mode = static_cast<int>(Number(value).value_or(0));
            if (section == "Difficulty" && key == "CircleSize")
                map.keyCount = static_cast<int>(std::lround(Number(value).value_or(0)));
        } else if (section == "Events") {
            const auto fields = Split(line, ',');
            if (fields.size() >= 3 && (fields[0] == "0" || fields[0] == "Background") &&
                map.backgroundFile.empty()) {
                std::string file = fields[2];
                if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
                    file = file.substr(1, file.size() - 2);
                map.backgroundFile = file;
            }
        } else if (section == "TimingPoints") {
            const auto fields = Split(line, ',');
            if (fields.size() < 2) return fail("a timing point needs a time and a beat length");
            auto time = Number(fields[0]), beat = Number(fields[1]);
            if (!time || !beat) return fail("a timing point's time and beat length must be numbers");
            OsuTimingPoint point{*time, *beat, *beat > 0};
            if (fields.size() >= 7) point.uninherited = fields[6] == "1";
            if (point.uninherited && *beat <= 0)
                return fail("an uninherited timing point needs a positive beat length");
            map.timingPoints.push_back(point);
        } else if (section == "HitObjects") {
            if (map.keyCount <= 0 || map.keyCount > 18)
                return fail("[HitObjects] before a key count (CircleSize) in [Difficulty]");
            const auto fields = Split(line, ',');
            if (fields.size() < 4) return fail("a hit object needs x, y, time and type");
            auto x = Number(fields[0]), time = Number(fields[2]), type = Number(fields[3]);
            if (!x || !time || !type || *time < 0)
                return fail("a hit object's x, time and type must be numbers (time 0 or more)");
            OsuHitObject object;
            object.timeMs = *time;
            object.column =
                std::clamp(static_cast<int>(std::floor(*x * map.keyCount / 512.0)), 0, map.keyCount - 1);
            object.hold = (static_cast<long long>(*type) & 128) != 0;
            if (object.hold) {
                const auto extras = fields.size() >= 6 ? Split(fields[5], ':') : std::vector<std::string>();
                auto end = extras.empty() ? std::nullopt : Number(extras.front());
                if (!end || *end < *time) return fail("a hold needs an end time after its start");
                object.endTimeMs = *end;
            }
            map.hitObjects.push_back(object);
        }
    }
    if (!sawHeader) {
        *error = "not an osu! beatmap (empty)";
        return std::nullopt;
    }
    std::stable_sort(map.hitObjects.begin(), map.hitObjects.end(),
                     [](const OsuHitObject& a, const OsuHitObject& b) { return a.timeMs < b.timeMs; });
    return map;
}

}  // namespace content
