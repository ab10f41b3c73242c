/*
 * Writes numbers in a locale's notation through ICU, either with a fixed count of fraction digits
 * or as whole numbers. If ICU reports an error, the caller still gets the value as std::to_string
 * writes it, without the locale's notation.
 */
#include "engine/text/NumberFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/unistr.h>

#include "engine/app/Log.h"

namespace engine {

namespace {

std::string FormatWith(const icu::number::LocalizedNumberFormatter& formatter, double value) {
    UErrorCode status = U_ZERO_ERROR;
    icu::number::FormattedNumber formatted = formatter.formatDouble(value, status);
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) {
        Log::Warning(std::string("Texts: number formatting failed: ") + u_errorName(status));
        return std::to_string(value);
    }
    std::string out;
    text.toUTF8String(out);
    return out;
}

// ICU wants a zero-terminated name, which a string_view does not promise, hence the temporary
// string.
icu::Locale ToLocale(std::string_view locale) {
    return icu::Locale(std::string(locale).c_str());
}

}  // namespace

// The fraction is padded or rounded to exactly `decimals` digits: 1234.5 with 2 in en_US gives
// "1,234.50". A negative count is treated as 0.
std::string NumberFormat::Decimal(double value, int decimals, std::string_view locale) {
    auto formatter = icu::number::NumberFormatter::withLocale(ToLocale(locale))
                         .precision(icu::number::Precision::fixedFraction(decimals < 0 ? 0 : decimals))
                         .grouping(UNUM_GROUPING_AUTO);
    return FormatWith(formatter, value);
}

// Uses formatInt instead of FormatWith, whose double cannot hold every integer above 2^53;
// 9007199254740993 would lose its last digit there.
std::string NumberFormat::Integer(int64_t value, std::string_view locale) {
    auto formatter = icu::number::NumberFormatter::withLocale(ToLocale(locale))
                         .precision(icu::number::Precision::integer())
                         .grouping(UNUM_GROUPING_AUTO);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = formatter.formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace engine
