// The spread of a play's signed offsets: mean, σ, unstable rate and the histogram's bins.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gameplay/TimingSummary.h"

namespace {

using Vellum::Music::TimingSummary;

TEST(TimingSummaryTest, KnownOffsetsGiveTheirMeanSigmaAndUnstableRate) {
    struct Case {
        std::vector<double> ms;
        double mean, sigma;
    } cases[] = {
        {{-10, 10}, 0, 10},
        {{-12.5, -2.5, 7.5, -2.5}, -2.5, std::sqrt(50.0)},
        {{20, 20, 20}, 20, 0},
        {{5}, 5, 0},
        // Far from zero, where a sum of squares would lose the spread.
        {{1e9 + 1, 1e9 - 1, 1e9 + 1, 1e9 - 1}, 1e9, 1},
    };
    for (const Case& c : cases) {
        const TimingSummary s = TimingSummary::Of(c.ms);
        EXPECT_EQ(s.count, c.ms.size());
        EXPECT_NEAR(s.meanMs, c.mean, 0.1);
        EXPECT_NEAR(s.sigmaMs, c.sigma, 0.1);
        EXPECT_NEAR(s.unstableRate, 10 * c.sigma, 1.0);
    }
    const TimingSummary none = TimingSummary::Of({std::numeric_limits<double>::quiet_NaN()});
    EXPECT_EQ(none.count, 0u);
    EXPECT_EQ(none.sigmaMs, 0);
}

TEST(TimingSummaryTest, TheHistogramCountsEveryHitAndPutsOutliersInTheEdgeBins) {
    const std::vector<int> bins = TimingSummary::Histogram({-500, -99, -1, 0, 1, 49.9, 50, 99, 400}, 100, 4);
    EXPECT_EQ(bins, (std::vector<int>{2, 1, 3, 3}));
}

TEST(TimingSummaryTest, TheMeanReadsWithItsSignAndNeverAsMinusZero) {
    EXPECT_EQ(TimingSummary::SignedMs(1.24), "+1.2");
    EXPECT_EQ(TimingSummary::SignedMs(-3.45), "\u22123.5");
    EXPECT_EQ(TimingSummary::SignedMs(-0.04), "0.0");
}

}  // namespace
