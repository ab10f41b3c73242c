// Percentiles of measured errors for the timing benchmarks, printed as one line of JSON.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace riffline::bench {

struct ErrorSummary {
    size_t count = 0;
    double p50 = 0, p99 = 0, max = 0;  // of the absolute errors
    double within1ms = 0;              // share of errors of at most 1 ms
};

// `errors` in milliseconds, signed.
inline ErrorSummary Summarise(std::vector<double> errors) {
    ErrorSummary s;
    s.count = errors.size();
    if (errors.empty()) return s;
    for (double& e : errors) e = std::abs(e);
    std::sort(errors.begin(), errors.end());
    const auto at = [&](double q) {
        return errors[std::min(errors.size() - 1,
                               static_cast<size_t>(std::ceil(q * static_cast<double>(errors.size()))) - 1)];
    };
    s.p50 = at(0.5);
    s.p99 = at(0.99);
    s.max = errors.back();
    s.within1ms =
        static_cast<double>(std::count_if(errors.begin(), errors.end(), [](double e) { return e <= 1.0; })) /
        static_cast<double>(errors.size());
    return s;
}

inline void PrintSummary(const std::string& label, const ErrorSummary& s) {
    std::printf(
        "{\"measure\":\"%s\",\"count\":%zu,\"p50_ms\":%.4f,\"p99_ms\":%.4f,\"max_ms\":%.4f,\"within_1ms\":%."
        "3f}\n",
        label.c_str(), s.count, s.p50, s.p99, s.max, s.within1ms);
    std::fflush(stdout);
}

}  // namespace riffline::bench
