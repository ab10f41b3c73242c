#include "server/core/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace riffline::server {

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string FormatIsoTime(std::int64_t unixMs) {
    std::time_t seconds = static_cast<std::time_t>(unixMs / 1000);
    int millis = static_cast<int>(unixMs % 1000);
    if (millis < 0) {
        millis += 1000;
        seconds -= 1;
    }
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
    return text;
}

}  // namespace riffline::server

namespace riffline::server {

std::optional<std::int64_t> ParseIsoTime(std::string_view text) {
    int year, month, day, hour, minute, second, millis = 0;
    char tail[8] = {};
    const std::string s(text);
    int n = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3d%1s", &year, &month, &day, &hour, &minute, &second, &millis, tail);
    if (n != 8) {
        millis = 0;
        n = std::sscanf(s.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%1s", &year, &month, &day, &hour, &minute, &second, tail);
        if (n != 7) return std::nullopt;
    }
    if (tail[0] != 'Z' || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&parts)) * 1000 + millis;
}

}  // namespace riffline::server
