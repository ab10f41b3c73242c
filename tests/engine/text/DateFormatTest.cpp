/*
 * Checks the short date text for three locales, and that a point in time is shown by its UTC date.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "engine/text/DateFormat.h"

using engine::DateFormat;
using namespace std::chrono;

namespace {

TEST(DateFormatTest, ShortDatePerLocale) {
    struct Case {
        const char* locale;
        const char* expected;
    };
    const Case cases[] = {
        {"en_US", "3/5/24"},
        {"de_DE", "05.03.24"},
        {"ja_JP", "2024/03/05"},
    };
    // Day and month differ, so swapping them would show: en_US would read 5/3/24 instead of
    // 3/5/24.
    const year_month_day date{year{2024}, month{3}, day{5}};
    for (const auto& c : cases) EXPECT_EQ(DateFormat::Short(date, c.locale), c.expected) << c.locale;
}

TEST(DateFormatTest, InstantIsShownAsItsUtcDate) {
    // 2024-03-05 23:59:59 UTC stays the fifth whatever the machine's time zone.
    const sys_seconds lateEvening = sys_days{year{2024} / 3 / 5} + hours{23} + minutes{59} + seconds{59};
    EXPECT_EQ(DateFormat::Short(lateEvening, "en_US"), "3/5/24");
}

}  // namespace
