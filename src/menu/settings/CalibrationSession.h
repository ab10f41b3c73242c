// The arithmetic of an offset calibration: a metronome clicks at a steady tempo, the player taps along,
// each tap's error is its distance from the nearest click (positive = late), and the proposed audio offset
// is the median error, with the spread (the median distance of the errors from that median) so that a
// player sees whether the taps were steady. Times are audio clock seconds.
//   CalibrationSession s(firstClickDsp, 120.0, 24);
//   s.AddTap(tapDsp);                     // the tap's error in ms, live
//   s.ProposedOffsetMs(); s.SpreadMs();
#pragma once

#include <optional>
#include <vector>

class CalibrationSession {
public:
    static constexpr int MIN_BEATS = 16;
    static constexpr int MAX_BEATS = 32;

    // `beats` is kept within MIN_BEATS…MAX_BEATS.
    CalibrationSession(double firstClickSeconds, double beatsPerMinute, int beats);

    double secondsPerBeat() const { return secondsPerBeat_; }
    int beats() const { return beats_; }
    double ClickSeconds(int beat) const { return firstClick_ + beat * secondsPerBeat_; }
    // Every click has sounded and half a beat more has passed: no tap can still count.
    bool FinishedAt(double seconds) const { return seconds > ClickSeconds(beats_ - 1) + secondsPerBeat_ / 2; }

    // Records a tap; returns its error in milliseconds, or nothing when it is outside the run (before
    // half a beat ahead of the first click or after the last) or a second tap on the same click.
    std::optional<double> AddTap(double tapSeconds);
    const std::vector<double>& ErrorsMs() const { return errorsMs_; }

    // The median error (0 without taps), and the median absolute deviation around it.
    double ProposedOffsetMs() const;
    double SpreadMs() const;

private:
    double firstClick_;
    double secondsPerBeat_;
    int beats_;
    std::vector<double> errorsMs_;
    std::vector<bool> tapped_;
};
