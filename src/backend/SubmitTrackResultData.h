// The payload of one finished play, sent to the backend function "submitTrackResult" with these seven
// members, in this order.
#pragma once

#include <cstdint>
#include <string>

struct SubmitTrackResultData {
    std::string trackIdentifier;
    int32_t score = 0;
    int32_t maxStreak = 0;
    int32_t perfect = 0;
    int32_t good = 0;
    int32_t fair = 0;
    int32_t missed = 0;
};
