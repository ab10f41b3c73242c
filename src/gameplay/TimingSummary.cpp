#include "gameplay/TimingSummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Vellum::Music {

TimingSummary TimingSummary::Of(const std::vector<double>& offsetsMs) {
    TimingSummary s;
    // Welford's running mean and squared deviations: exact enough however many hits and however far
    // from zero they sit.
    double m2 = 0;
    for (double x : offsetsMs) {
        if (!std::isfinite(x)) continue;
        ++s.count;
        const double delta = x - s.meanMs;
        s.meanMs += delta / static_cast<double>(s.count);
        m2 += delta * (x - s.meanMs);
    }
    if (s.count == 0) return s;
    s.sigmaMs = std::sqrt(m2 / static_cast<double>(s.count));
    s.unstableRate = 10 * s.sigmaMs;
    return s;
}

std::vector<double> TimingSummary::OffsetsMs(const std::vector<HitTiming>& hits) {
    std::vector<double> ms;
    ms.reserve(hits.size());
    for (const HitTiming& h : hits) ms.push_back(h.offsetSeconds * 1000.0);
    return ms;
}

std::vector<int> TimingSummary::Histogram(const std::vector<double>& offsetsMs, double rangeMs, int bins) {
    std::vector<int> counts(static_cast<size_t>(std::max(bins, 1)), 0);
    if (!(rangeMs > 0)) return counts;
    const double width = 2 * rangeMs / static_cast<double>(counts.size());
    for (double x : offsetsMs) {
        if (!std::isfinite(x)) continue;
        const double at = std::floor((x + rangeMs) / width);
        const auto bin = static_cast<size_t>(std::clamp(at, 0.0, static_cast<double>(counts.size() - 1)));
        ++counts[bin];
    }
    return counts;
}

std::string TimingSummary::SignedMs(double ms) {
    char text[32];
    // A mean that rounds to zero reads 0.0, not −0.0.
    const double shown = std::abs(ms) < 0.05 ? 0.0 : ms;
    std::snprintf(text, sizeof text, "%+.1f", shown);
    std::string out = text;
    if (shown == 0.0) out = "0.0";
    if (!out.empty() && out[0] == '-') out = "\u2212" + out.substr(1);
    return out;
}

}  // namespace Vellum::Music
