// Calendar dates in a locale's short form: en_US "3/5/24", de_DE "05.03.24", ja_JP "2024/03/05".
// Dates are civil dates (no time zone is involved); locales are ICU names.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace engine {

class DateFormat {
public:
    static std::string Short(std::chrono::year_month_day date, std::string_view locale);
    // The civil date (UTC) of an instant, for example a news item's publication time.
    static std::string Short(std::chrono::sys_seconds instant, std::string_view locale);
};

}  // namespace engine
