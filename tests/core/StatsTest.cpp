#include <gtest/gtest.h>

#include "core/Stats.h"

TEST(StatsTest, TextFormKeepsKeyOrderWithoutSpacesAndReadsBack) {
    Stats s("through_the_mist", 1000, 3, 40, 50, 10, 2, 3);
    EXPECT_EQ(s.ToJson(),
              R"({"trackIdentifier":"through_the_mist","score":1000,"grade":3,"maxStreak":40,"perfect":50,"good":10,"fair":2,"missed":3})");
    EXPECT_EQ(Stats::FromJson(s.ToJson()), s);
}

TEST(StatsTest, EmptyAndPartialTextReadAsTheEmptyRecord) {
    Stats empty = Stats::FromJson("{}");
    EXPECT_EQ(empty, Stats());
    EXPECT_EQ(empty.grade, -1);
    EXPECT_EQ(empty.trackIdentifier, "");
    EXPECT_EQ(Stats::FromJson("not json"), Stats());
    Stats partial = Stats::FromJson(R"({"score":12,"grade":5})");
    EXPECT_EQ(partial.score, 12);
    EXPECT_EQ(partial.grade, 5);
    EXPECT_EQ(partial.maxStreak, 0);
}

TEST(StatsTest, GradeToText) {
    const std::pair<int, const char*> cases[] = {{0, "D"}, {-1, "D"}, {1, "C"}, {2, "B"},
                                                 {3, "A"}, {4, "S"},  {5, "SS"}, {6, "D"}};
    for (auto [grade, text] : cases) EXPECT_EQ(Stats::GradeToText(grade), text) << grade;
}
