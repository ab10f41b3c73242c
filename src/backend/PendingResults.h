// Results of finished plays that the backend has not graded yet, kept in the save store under
// "pendingTrackResults" so that none is lost to a missing connection. SubmitAll sends each once per
// call (the game calls it after every sign-in); an entry leaves the queue when the backend answers it.
#pragma once

#include <functional>
#include <vector>

#include "backend/SubmitTrackResultData.h"

class PendingResults {
public:
    static constexpr const char* SAVE_KEY = "pendingTrackResults";

    // Appends one result (nothing when the save store is closed).
    static void Add(const SubmitTrackResultData& result);
    // Removes the first entry equal to `result`; true when one was removed.
    static bool Remove(const SubmitTrackResultData& result);
    // The queue in the order the plays ended; an unreadable queue reads as empty (logged).
    static std::vector<SubmitTrackResultData> Load();
    // Sends every queued result that is not already on its way. An answered one leaves the queue and,
    // when the backend calls it a new best, its graded record is kept under "stats_" + track id; a
    // failed one stays for the next call. `onSettled` (optional) runs after each answer or error.
    static void SubmitAll(std::function<void()> onSettled = {});
};
