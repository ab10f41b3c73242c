/*
 * Reads news items from the backend's answer and turns their timestamps into short dates. FromJson
 * keeps the timestamp as text; it is parsed each time Date is called, and ShortDate formats the
 * outcome for the given locale.
 */
#include "social/TitleNewsItem.h"

#include <charconv>

#include "engine/text/DateFormat.h"

namespace {

std::string TextOf(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The number must fill the whole text: "07" gives 7, while "7T" stops at the letter and fails, as
// does empty text.
bool Digits(std::string_view text, int& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

TitleNewsItem TitleNewsItem::FromJson(const nlohmann::json& item) {
    TitleNewsItem n;
    if (!item.is_object()) return n;
    n.Title = TextOf(item, "Title");
    n.Body = TextOf(item, "Body");
    n.Timestamp = TextOf(item, "Timestamp");
    return n;
}

std::vector<TitleNewsItem> TitleNewsItem::ListFromAnswer(const nlohmann::json& data) {
    std::vector<TitleNewsItem> out;
    if (!data.is_object()) return out;
    auto it = data.find("News");
    if (it == data.end() || !it->is_array()) return out;
    // An element that is not an object becomes an item with empty texts, so later items keep their
    // places.
    for (const nlohmann::json& item : *it) out.push_back(FromJson(item));
    return out;
}

std::optional<std::chrono::year_month_day> TitleNewsItem::Date() const {
    // "YYYY-MM-DD" first; whatever follows (time, offset) is not converted.
    if (Timestamp.size() < 10 || Timestamp[4] != '-' || Timestamp[7] != '-') return std::nullopt;
    // The length test above guarantees that the three pieces cut from this view lie inside the
    // text: the year at 0, the month at 5 and the day at 8.
    const std::string_view text(Timestamp);
    int year = 0, month = 0, day = 0;
    if (!Digits(text.substr(0, 4), year) || !Digits(text.substr(5, 2), month) ||
        !Digits(text.substr(8, 2), day))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // Rejects numbers that form no calendar day: "2023-02-30" parses as digits but ends here,
    // while "2024-02-29" passes.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string TitleNewsItem::ShortDate(std::string_view locale) const {
    const auto date = Date();
    // A timestamp that yields no date gives empty text, so the date label is blank while title and
    // body still show.
    return date ? engine::DateFormat::Short(*date, locale) : std::string();
}
