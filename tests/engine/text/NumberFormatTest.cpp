/*
 * Checks grouping, decimal marks and rounding of numbers per locale, comparing whole texts so that
 * the exact kind of space counts too.
 */
#include <gtest/gtest.h>

#include "engine/text/NumberFormat.h"

using engine::NumberFormat;

namespace {

struct NumberCase {
    const char* locale;
    const char* decimal;  // 12345.678 with two decimals
    const char* integer;  // 1234567
};

TEST(NumberFormatTest, GroupsAndMarksDecimalsPerLocale) {
    const NumberCase cases[] = {
        {"en_US", "12,345.68", "1,234,567"},
        {"de_DE", "12.345,68", "1.234.567"},
        {"fr_FR", "12\u202F345,68", "1\u202F234\u202F567"},  // narrow no-break space
        {"ru_RU", "12\u00A0345,68", "1\u00A0234\u00A0567"},  // no-break space
        {"ja_JP", "12,345.68", "1,234,567"},
        {"pt_BR", "12.345,68", "1.234.567"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberFormat::Decimal(12345.678, 2, c.locale), c.decimal) << c.locale;
        EXPECT_EQ(NumberFormat::Integer(1234567, c.locale), c.integer) << c.locale;
    }
}

TEST(NumberFormatTest, KeepsExactlyTheAskedDecimals) {
    EXPECT_EQ(NumberFormat::Decimal(12.0, 2, "en_US"), "12.00");
    EXPECT_EQ(NumberFormat::Decimal(0.5, 1, "de_DE"), "0,5");
    // Rounding carries through to the whole part: 99.96 becomes 100.0, one digit longer.
    EXPECT_EQ(NumberFormat::Decimal(99.96, 1, "en_US"), "100.0");
    // The tie goes to the even neighbour, 1234; rounding away from zero would give -1,235.
    EXPECT_EQ(NumberFormat::Decimal(-1234.5, 0, "en_US"), "-1,234");  // half-even
}

}  // namespace
