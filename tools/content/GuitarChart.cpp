#include "GuitarChart.h"

#include <algorithm>

namespace content {

double GuitarChart::SecondsAt(int64_t tick) const {
    double seconds = 0;
    int64_t at = 0;
    double microsPerBeat = 500000;
    for (const TempoChange& change : tempos) {
        if (change.tick >= tick) break;
        seconds += static_cast<double>(change.tick - at) / resolution * microsPerBeat / 1e6;
        at = change.tick;
        microsPerBeat = change.microsecondsPerBeat;
    }
    return seconds + static_cast<double>(tick - at) / resolution * microsPerBeat / 1e6;
}

void GuitarChart::Normalize() {
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    std::stable_sort(signatures.begin(), signatures.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    for (auto& [name, part] : parts) {
        std::stable_sort(part.gems.begin(), part.gems.end(), [](const Gem& a, const Gem& b) {
            return a.tick != b.tick ? a.tick < b.tick : a.fret < b.fret;
        });
        std::stable_sort(part.starPower.begin(), part.starPower.end(),
                         [](const Phrase& a, const Phrase& b) { return a.tick < b.tick; });
    }
}

}  // namespace content
