#include "ChartMaker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace content {

double MinimumGapSeconds(int difficulty) { return 0.62 * std::pow(0.85, std::clamp(difficulty, 1, 10) - 1); }

std::vector<Onset> OnsetsOfScore(const Score& score) {
    std::vector<Onset> out;
    const double beat = 60.0 / score.bpm;
    auto onBeat = [&](double t) {
        double b = (t - score.leadInSeconds) / beat;
        return std::fabs(b - std::round(b)) < 1e-6;
    };
    for (const ScoreNote& n : score.notes) {
        Onset o;
        o.seconds = n.startSeconds;
        switch (n.part) {
            case Part::LEAD:
                o.pitch = n.key;
                o.sustainSeconds = n.lengthSeconds;
                o.strength = 3.0 + (n.accent ? 0.5 : 0) + (onBeat(n.startSeconds) ? 0.3 : 0);
                break;
            case Part::GUITAR:
                o.pitch = n.key;
                o.sustainSeconds = n.muted ? 0 : n.lengthSeconds;
                o.strength = 2.0 + (onBeat(n.startSeconds) ? 0.8 : 0) + (n.chord ? 0.4 : 0) + (n.accent ? 0.4 : 0) -
                             (n.muted ? 0.6 : 0);
                break;
            case Part::DRUMS:
                if (n.key == 38) o.strength = 1.2;
                else if (n.key == 36) o.strength = 0.9 + (onBeat(n.startSeconds) ? 0.5 : 0);
                else continue;  // cymbals and toms colour the beat; the chart follows kick, snare and riffs
                o.drum = n.key;
                break;
            case Part::BASS:
                continue;  // the bass doubles the guitar
        }
        out.push_back(o);
    }
    return out;
}

std::vector<ChartNote> MakeChart(std::vector<Onset> onsets, int difficulty) {
    difficulty = std::clamp(difficulty, 1, 10);
    std::sort(onsets.begin(), onsets.end(), [](const Onset& a, const Onset& b) { return a.seconds < b.seconds; });
    // Onsets at the same instant are one event: the strongest speaks for it, the pitched one gives the pitch.
    std::vector<Onset> merged;
    for (const Onset& o : onsets) {
        if (!merged.empty() && o.seconds - merged.back().seconds < 0.005) {
            Onset& m = merged.back();
            if (o.pitch >= 0 && (m.pitch < 0 || o.strength > m.strength)) {
                m.pitch = o.pitch;
                m.sustainSeconds = std::max(m.sustainSeconds, o.sustainSeconds);
            }
            m.strength = std::max(m.strength, o.strength) + 0.1;
            if (m.drum < 0) m.drum = o.drum;
            continue;
        }
        merged.push_back(o);
    }

    const double gap = MinimumGapSeconds(difficulty);
    const double longAtLeast = 0.55;
    std::vector<size_t> byStrength(merged.size());
    for (size_t i = 0; i < merged.size(); ++i) byStrength[i] = i;
    std::stable_sort(byStrength.begin(), byStrength.end(),
                     [&](size_t a, size_t b) { return merged[a].strength > merged[b].strength; });
    std::set<double> taken;
    std::vector<std::pair<double, double>> holds;  // easy charts leave held notes alone
    std::vector<size_t> chosen;
    for (size_t i : byStrength) {
        const Onset& o = merged[i];
        auto next = taken.lower_bound(o.seconds - gap + 1e-9);
        if (next != taken.end() && *next < o.seconds + gap - 1e-9) continue;
        if (difficulty <= 5) {
            bool inHold = false;
            for (auto [from, to] : holds) inHold = inHold || (o.seconds > from - gap && o.seconds < to + gap);
            if (inHold) continue;
        }
        taken.insert(o.seconds);
        chosen.push_back(i);
        if (o.sustainSeconds >= longAtLeast) holds.emplace_back(o.seconds, o.seconds + o.sustainSeconds);
    }
    std::sort(chosen.begin(), chosen.end());

    // Lanes follow the melody: a pitch's lane is its place among all chosen pitches (by count, so the
    // lanes fill evenly whatever the riff's range).
    std::vector<int> pitches;
    for (size_t i : chosen)
        if (merged[i].pitch >= 0) pitches.push_back(merged[i].pitch);
    std::sort(pitches.begin(), pitches.end());
    auto laneOfPitch = [&](int pitch) {
        auto below = std::lower_bound(pitches.begin(), pitches.end(), pitch) - pitches.begin();
        auto upTo = std::upper_bound(pitches.begin(), pitches.end(), pitch) - pitches.begin();
        double place = (below + upTo) / 2.0 / std::max<size_t>(1, pitches.size());
        return std::clamp(static_cast<int>(place * 5), 0, 4);
    };

    std::vector<ChartNote> notes;
    double laneFreeAt[5] = {-1, -1, -1, -1, -1};
    int lastLane = 2, walk = 1, spread = 1;
    double lastTime = -10;
    for (size_t i : chosen) {
        const Onset& o = merged[i];
        int lane;
        if (o.pitch >= 0) {
            lane = laneOfPitch(o.pitch);
        } else if (o.drum == 36) {
            lane = lastLane <= 1 ? 1 - lastLane : 0;
        } else if (o.drum == 38) {
            lane = lastLane >= 3 ? 7 - lastLane : 4;
        } else {
            // Unpitched onsets (imported audio) walk across the lanes, jumping further after longer gaps.
            int step = o.seconds - lastTime > 0.6 ? 2 : 1;
            lane = lastLane + walk * step;
            if (lane < 0 || lane > 4) {
                walk = -walk;
                lane = std::clamp(lastLane + walk * step, 0, 4);
            }
        }
        // Quick repeats in one lane are spread to a neighbour so fast riffs flow across the board.
        if (lane == lastLane && o.seconds - lastTime < 0.3 && difficulty < 9) {
            spread = -spread;
            lane = std::clamp(lane + spread, 0, 4);
            if (lane == lastLane) lane += lane == 0 ? 1 : -1;
        }
        if (laneFreeAt[lane] > o.seconds - 0.05) {
            for (int d = 1; d < 5; ++d) {
                if (lane - d >= 0 && laneFreeAt[lane - d] <= o.seconds - 0.05) {
                    lane -= d;
                    break;
                }
                if (lane + d <= 4 && laneFreeAt[lane + d] <= o.seconds - 0.05) {
                    lane += d;
                    break;
                }
            }
            if (laneFreeAt[lane] > o.seconds - 0.05) continue;  // every lane is held: leave this onset out
        }
        ChartNote note;
        note.offsetSeconds = std::round(o.seconds * 10000) / 10000;
        note.lane = lane;
        if (o.sustainSeconds >= longAtLeast) {
            note.isLong = true;
            note.longNoteDuration = std::round(o.sustainSeconds * 0.9 * 1000) / 1000;
        }
        laneFreeAt[lane] = note.offsetSeconds + (note.isLong ? note.longNoteDuration : 0);
        notes.push_back(note);
        lastLane = lane;
        lastTime = o.seconds;
    }
    return notes;
}

std::string ChartText(const std::string& identifier, int bpm, const std::vector<ChartNote>& notes) {
    std::string out = "{\"identifier\":" + nlohmann::json(identifier).dump() + ",\"bpm\":" + std::to_string(bpm) +
                      ",\"currentNoteIndex\":0,\"notes\":[";
    char buffer[160];
    for (size_t i = 0; i < notes.size(); ++i) {
        const ChartNote& n = notes[i];
        std::snprintf(buffer, sizeof buffer,
                      "%s\n{\"offsetSeconds\":%.4f,\"lane\":%d,\"noteType\":\"%s\",\"longNoteDuration\":%.3f}",
                      i ? "," : "", n.offsetSeconds, n.lane, n.isLong ? "long" : "short",
                      n.isLong ? n.longNoteDuration : 0.0);
        out += buffer;
    }
    out += "\n]}\n";
    return out;
}

std::optional<std::string> CheckChart(const std::string& text, double audioSeconds) {
    auto chart = nlohmann::json::parse(text, nullptr, false);
    if (chart.is_discarded() || !chart.is_object()) return "the chart is not a JSON object";
    if (!chart.contains("notes") || !chart["notes"].is_array()) return "the chart has no \"notes\" array";
    double previous = -1;
    size_t index = 0;
    for (const auto& note : chart["notes"]) {
        std::string at = "note " + std::to_string(index++);
        if (!note.is_object()) return at + " is not an object";
        double offset = note.value("offsetSeconds", 0.0);
        if (!note.contains("lane") || !note["lane"].is_number_integer()) return at + " has no whole-number lane";
        int lane = note["lane"].get<int>();
        if (lane < 0 || lane > 4) return at + " is in lane " + std::to_string(lane) + ", outside 0-4";
        if (offset < 0) return at + " starts before the audio";
        if (offset < previous) return at + " comes before the note listed ahead of it (notes must be sorted)";
        double end = offset;
        if (note.value("noteType", std::string()) == "long") end += note.value("longNoteDuration", 0.0);
        if (end > audioSeconds)
            return at + " at " + std::to_string(end) + " s lies beyond the audio's end (" +
                   std::to_string(audioSeconds) + " s)";
        previous = offset;
    }
    return std::nullopt;
}

}  // namespace content
