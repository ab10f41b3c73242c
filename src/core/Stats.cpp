#include "core/Stats.h"

#include <nlohmann/json.hpp>

Stats::Stats(std::string trackIdentifier_, int32_t score_, int32_t grade_, int32_t maxStreak_, int32_t perfect_,
             int32_t good_, int32_t fair_, int32_t missed_)
    : trackIdentifier(std::move(trackIdentifier_)),
      score(score_),
      grade(grade_),
      maxStreak(maxStreak_),
      perfect(perfect_),
      good(good_),
      fair(fair_),
      missed(missed_) {}

std::string Stats::ToJson() const {
    // Built by hand: the key order is part of the stored format, and nlohmann's object sorts keys.
    std::string out = "{\"trackIdentifier\":";
    out += nlohmann::json(trackIdentifier).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto field = [&out](const char* key, int32_t v) {
        out += ",\"";
        out += key;
        out += "\":";
        out += std::to_string(v);
    };
    field("score", score);
    field("grade", grade);
    field("maxStreak", maxStreak);
    field("perfect", perfect);
    field("good", good);
    field("fair", fair);
    field("missed", missed);
    out += '}';
    return out;
}

Stats Stats::FromJson(const std::string& text) {
    Stats s;
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return s;
    auto readInt = [&doc](const char* key, int32_t& field) {
        auto it = doc.find(key);
        if (it != doc.end() && it->is_number_integer()) field = static_cast<int32_t>(it->get<int64_t>());
    };
    if (auto it = doc.find("trackIdentifier"); it != doc.end() && it->is_string())
        s.trackIdentifier = it->get<std::string>();
    readInt("score", s.score);
    readInt("grade", s.grade);
    readInt("maxStreak", s.maxStreak);
    readInt("perfect", s.perfect);
    readInt("good", s.good);
    readInt("fair", s.fair);
    readInt("missed", s.missed);
    return s;
}

std::string Stats::GradeToText(int gradeNumber) {
    switch (gradeNumber) {
        case 1: return "C";
        case 2: return "B";
        case 3: return "A";
        case 4: return "S";
        case 5: return "SS";
        default: return "D";
    }
}
