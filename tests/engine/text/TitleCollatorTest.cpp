/*
 * Checks that titles are ordered as readers of a locale expect, first by comparing pairs and then
 * by sorting whole lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/text/TitleCollator.h"

using engine::TitleCollator;

namespace {

TEST(TitleCollatorTest, ComparesDigitsAsNumbers) {
    TitleCollator collator("en_US");
    // Compared by character, "10" would come before "2", because '1' is less than '2'.
    EXPECT_LT(collator.Compare("Track 2", "Track 10"), 0);
    EXPECT_GT(collator.Compare("Track 10", "Track 9"), 0);
    EXPECT_EQ(collator.Compare("Track 7", "Track 7"), 0);
}

TEST(TitleCollatorTest, SortsTitlesAsAReaderOfTheLocaleExpects) {
    struct Case {
        const char* locale;
        std::vector<std::string> titles;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {"en_US",
         {"Track 10", "ashes", "Track 2", "Zeal", "Éclipse"},
         {"ashes", "Éclipse", "Track 2", "Track 10", "Zeal"}},
        {"de_DE", {"Zorn", "Öde", "Ode", "Abgrund"}, {"Abgrund", "Ode", "Öde", "Zorn"}},
        {"ru_RU", {"Ярость", "Буря", "Ёж", "Ад"}, {"Ад", "Буря", "Ёж", "Ярость"}},
    };
    for (const auto& c : cases) {
        TitleCollator collator(c.locale);
        std::vector<std::string> titles = c.titles;
        // std::sort takes its comparator by value, so std::ref lets it use this collator without
        // copying it.
        std::sort(titles.begin(), titles.end(), std::ref(collator));
        EXPECT_EQ(titles, c.sorted) << c.locale;
    }
}

}  // namespace
