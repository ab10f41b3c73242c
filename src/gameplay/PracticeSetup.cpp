/*
 * Checks a practice setup and puts it into words. Problem returns the first rule broken, so the
 * order of its tests decides which message appears. The two text methods check nothing and print
 * the fields as they stand.
 */
#include "gameplay/PracticeSetup.h"

#include <cmath>
#include <cstdio>

namespace Vellum::Music {

std::string PracticeSetup::Problem() const {
    // NaN would slip through both comparisons, hence isfinite; the slack admits a rate such as
    // 0.4999999999 left by rounding.
    if (!std::isfinite(rate) || rate < MIN_RATE - 1e-9 || rate > MAX_RATE + 1e-9)
        return "the rate must be between 0.5 and 1.5";
    if (!std::isfinite(startSeconds) || startSeconds < 0) return "the start must be a time of 0 s or more";
    if (Loops()) {
        if (!std::isfinite(loopStartSeconds) || !std::isfinite(*loopEndSeconds) || loopStartSeconds < 0 ||
            *loopEndSeconds <= loopStartSeconds)
            return "the loop must end after it begins";
        // The end is exclusive: for a loop of 30 to 45 s, a start of 30 passes and 45 is refused.
        if (startSeconds < loopStartSeconds || startSeconds >= *loopEndSeconds)
            return "the start must lie inside the loop";
    }
    if (passes < 0) return "the number of passes cannot be negative";
    return {};
}

std::string PracticeSetup::Describe() const {
    char text[128];
    int n = std::snprintf(text, sizeof text, "%.2fx from %.1f s", rate, startSeconds);
    // snprintf returns the length it wanted, so n can exceed the buffer; this test keeps the
    // remaining size from wrapping around.
    if (Loops() && n > 0 && n < static_cast<int>(sizeof text))
        std::snprintf(text + n, sizeof text - static_cast<size_t>(n), ", loop %.1f-%.1f s", loopStartSeconds,
                      *loopEndSeconds);
    return text;
}

std::string PracticeSetup::ShortLabel() const {
    char text[96];
    if (Loops()) {
        std::snprintf(text, sizeof text, "%.2f\u00d7 \u00b7 loop %.1f\u2013%.1f s", rate, loopStartSeconds,
                      *loopEndSeconds);
    } else {
        std::snprintf(text, sizeof text, "%.2f\u00d7 from %.1f s", rate, startSeconds);
    }
    return text;
}

}  // namespace Vellum::Music
