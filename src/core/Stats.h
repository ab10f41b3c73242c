// The result of one play, as the backend graded it. Its text form (compact JSON, fixed key order) is
// what the device keeps under "stats_" + track id and what the backend holds under the same key.
#pragma once

#include <cstdint>
#include <string>

struct Stats {
    std::string trackIdentifier;
    int32_t score = 0;
    int32_t grade = -1;  // 1 to 5 for C, B, A, S, SS; anything else shows as D or no grade
    int32_t maxStreak = 0;
    int32_t perfect = 0;
    int32_t good = 0;
    int32_t fair = 0;
    int32_t missed = 0;

    // The empty record: no text, zero counts, grade -1.
    Stats() = default;
    Stats(std::string trackIdentifier, int32_t score, int32_t grade, int32_t maxStreak, int32_t perfect,
          int32_t good, int32_t fair, int32_t missed);

    // {"trackIdentifier":"…","score":…,"grade":…,"maxStreak":…,"perfect":…,"good":…,"fair":…,"missed":…}
    std::string ToJson() const;
    // Reads by key name; absent keys keep the empty record's values, so "{}" reads as the empty record.
    // Text that is not a JSON object also reads as the empty record.
    static Stats FromJson(const std::string& text);

    static std::string GradeToText(int gradeNumber);
    bool operator==(const Stats&) const = default;
};
