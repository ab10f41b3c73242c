// The spread of a play's signed hit offsets, as rhythm-game players read it: the mean (early < 0), the
// standard deviation σ and the unstable rate (10 × σ in milliseconds), and a histogram of the offsets.
//   TimingSummary s = TimingSummary::Of(offsetsMs);   // s.meanMs, s.sigmaMs, s.unstableRate
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gameplay/HitTiming.h"

namespace Vellum::Music {

struct TimingSummary {
    size_t count = 0;
    double meanMs = 0;
    double sigmaMs = 0;  // the offsets' own spread (population σ: over all hits, divided by their count)
    double unstableRate = 0;

    static TimingSummary Of(const std::vector<double>& offsetsMs);
    static std::vector<double> OffsetsMs(const std::vector<HitTiming>& hits);
    // Counts of offsets in `bins` equal bins across −rangeMs to +rangeMs; offsets beyond fall into the
    // outermost bins, so every hit is counted.
    static std::vector<int> Histogram(const std::vector<double>& offsetsMs, double rangeMs, int bins);
    // "+1.2" / "−3.4" / "0.0": one decimal with its sign, for the mean.
    static std::string SignedMs(double ms);
};

}  // namespace Vellum::Music
