/*
 * Turns amounts into localized price text through ICU, and supplies a currency or locale where the
 * caller has none of its own. When ICU reports an error the methods still answer with something
 * printable: the plain amount and code, or "USD".
 */
#include "engine/store/PriceFormat.h"

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/ucurr.h>
#include <unicode/unistr.h>

#include <cstdio>

#include "engine/app/Log.h"

namespace engine {

std::string PriceFormat::Currency(double amount, std::string_view currencyCode, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString code = icu::UnicodeString::fromUTF8(std::string(currencyCode));
    icu::CurrencyUnit unit(code.getTerminatedBuffer(), status);
    // ICU rejects a code that is too short, so 0.99 with the code "XY" comes back as "0.99 XY".
    if (U_FAILURE(status)) {
        Log::Warning("Store: unknown currency " + std::string(currencyCode));
        char plain[64];
        std::snprintf(plain, sizeof plain, "%.2f ", amount);
        return plain + std::string(currencyCode);
    }
    auto formatter =
        icu::number::NumberFormatter::withLocale(icu::Locale(std::string(locale).c_str())).unit(unit);
    // Both calls share one status, and ICU calls do nothing once it holds a failure, so a single
    // check afterwards covers both.
    icu::UnicodeString text = formatter.formatDouble(amount, status).toString(status);
    std::string out;
    if (U_FAILURE(status)) {
        Log::Warning(std::string("Store: price formatting failed: ") + u_errorName(status));
        return std::to_string(amount) + " " + std::string(currencyCode);
    }
    text.toUTF8String(out);
    return out;
}

std::string PriceFormat::CurrencyOfLocale(std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    // Room for a three-letter code and its terminating zero.
    UChar buffer[4] = {};
    const int32_t length = ucurr_forLocale(std::string(locale).c_str(), buffer, 4, &status);
    if (U_FAILURE(status) || length != 3) return "USD";
    std::string out;
    icu::UnicodeString(buffer, length).toUTF8String(out);
    return out;
}

std::string PriceFormat::DefaultLocale() {
    const std::string name = icu::Locale::getDefault().getName();
    // An environment without a locale ("C", "POSIX") still shops somewhere: in dollars, American style.
    if (name.empty() || name == "c" || name.rfind("en_US_POSIX", 0) == 0) return "en_US";
    return name;
}

}  // namespace engine
