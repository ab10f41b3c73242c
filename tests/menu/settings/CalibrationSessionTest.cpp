// The offset a calibration proposes from the player's taps against the metronome.
#include <gtest/gtest.h>

#include "menu/settings/CalibrationSession.h"

namespace {

TEST(CalibrationSessionTest, TapsLateByAFixedAmountProposeThatAmountWithTheirSpread) {
    struct Case {
        double lateMs;
        double jitterMs;  // alternately added and taken off
    };
    for (const Case c : {Case{23, 0}, Case{23, 4}, Case{-40, 2}, Case{0, 10}}) {
        CalibrationSession s(100.25, 120, 24);
        for (int beat = 0; beat < s.beats(); ++beat) {
            const double err = c.lateMs + (beat % 2 == 0 ? c.jitterMs : -c.jitterMs);
            const auto live = s.AddTap(s.ClickSeconds(beat) + err / 1000.0);
            ASSERT_TRUE(live.has_value());
            EXPECT_NEAR(*live, err, 1e-6);
        }
        EXPECT_NEAR(s.ProposedOffsetMs(), c.lateMs, 1.0) << c.lateMs << " ± " << c.jitterMs;
        EXPECT_NEAR(s.SpreadMs(), c.jitterMs, 1e-6);
    }
}

TEST(CalibrationSessionTest, TapsOutsideTheRunOrTwiceOnOneClickDoNotCountAndAStrayTapMovesNothing) {
    CalibrationSession s(10.0, 60, 99);  // kept to 32 beats
    EXPECT_EQ(s.beats(), CalibrationSession::MAX_BEATS);
    EXPECT_FALSE(s.AddTap(9.0).has_value());        // a beat before the first click
    EXPECT_FALSE(s.AddTap(10.0 + 40).has_value());  // past the last
    for (int beat = 0; beat < 16; ++beat) ASSERT_TRUE(s.AddTap(s.ClickSeconds(beat) + 0.023).has_value());
    EXPECT_FALSE(s.AddTap(s.ClickSeconds(3) + 0.1).has_value());  // a second tap on click 3
    ASSERT_TRUE(s.AddTap(s.ClickSeconds(20) - 0.4).has_value());  // one wild tap
    EXPECT_NEAR(s.ProposedOffsetMs(), 23.0, 1e-6);
    EXPECT_FALSE(s.FinishedAt(s.ClickSeconds(31)));
    EXPECT_TRUE(s.FinishedAt(s.ClickSeconds(31) + 0.6));
}

}  // namespace
