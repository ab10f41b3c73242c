#include "menu/settings/CalibrationSession.h"

#include <algorithm>
#include <cmath>

namespace {

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    const size_t mid = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
    const double upper = values[mid];
    if (values.size() % 2 == 1) return upper;
    const double lower = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid));
    return (lower + upper) / 2;
}

}  // namespace

CalibrationSession::CalibrationSession(double firstClickSeconds, double beatsPerMinute, int beats)
    : firstClick_(firstClickSeconds),
      secondsPerBeat_(60.0 / std::clamp(beatsPerMinute, 30.0, 300.0)),
      beats_(std::clamp(beats, MIN_BEATS, MAX_BEATS)),
      tapped_(static_cast<size_t>(beats_), false) {}

std::optional<double> CalibrationSession::AddTap(double tapSeconds) {
    const double beat = std::round((tapSeconds - firstClick_) / secondsPerBeat_);
    if (beat < 0 || beat >= beats_) return std::nullopt;
    const auto index = static_cast<size_t>(beat);
    if (tapped_[index]) return std::nullopt;
    tapped_[index] = true;
    const double errorMs = (tapSeconds - ClickSeconds(static_cast<int>(beat))) * 1000.0;
    errorsMs_.push_back(errorMs);
    return errorMs;
}

double CalibrationSession::ProposedOffsetMs() const {
    return Median(errorsMs_);
}

double CalibrationSession::SpreadMs() const {
    const double median = ProposedOffsetMs();
    std::vector<double> deviations;
    deviations.reserve(errorsMs_.size());
    for (double e : errorsMs_) deviations.push_back(std::abs(e - median));
    return Median(std::move(deviations));
}
