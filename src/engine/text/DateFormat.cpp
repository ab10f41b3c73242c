/*
 * Formats dates in a locale's short style through ICU; the calendar-date overload becomes midnight
 * UTC and goes through the instant overload.
 */
#include "engine/text/DateFormat.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

#include "engine/app/Log.h"

namespace engine {

std::string DateFormat::Short(std::chrono::year_month_day date, std::string_view locale) {
    return Short(std::chrono::sys_seconds(std::chrono::sys_days(date).time_since_epoch()), locale);
}

std::string DateFormat::Short(std::chrono::sys_seconds instant, std::string_view locale) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateInstance(
        icu::DateFormat::kShort, icu::Locale(std::string(locale).c_str())));
    if (!format) {
        Log::Warning("Texts: no date format for " + std::string(locale));
        return {};
    }
    // Without this ICU would use the process's own time zone, and midnight UTC would show as the
    // previous day anywhere west of it. The format takes ownership of the zone.
    format->adoptTimeZone(icu::TimeZone::createTimeZone("Etc/UTC"));
    icu::UnicodeString text;
    // ICU counts milliseconds: 2024-03-05 is 1709596800 seconds, so 1709596800000 here.
    auto millis = static_cast<UDate>(instant.time_since_epoch().count()) * 1000.0;
    format->format(millis, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace engine
