// One item of the title news as the backend answers it (GetTitleNews): title, body and the time of
// publication. Fields keep the protocol's names.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

struct TitleNewsItem {
    std::string Title;
    std::string Body;
    std::string Timestamp;  // ISO 8601 as received, "2026-01-05T12:00:00Z"

    static TitleNewsItem FromJson(const nlohmann::json& item);
    // The items of an answer's "News" list, in the order received.
    static std::vector<TitleNewsItem> ListFromAnswer(const nlohmann::json& data);
    // The date part of Timestamp as written (no time-zone conversion); nullopt when it is no date.
    std::optional<std::chrono::year_month_day> Date() const;
    // That date in the short form of `locale` ("1/5/26" in en_US, "05.01.26" in de_DE); empty without one.
    std::string ShortDate(std::string_view locale) const;
};
