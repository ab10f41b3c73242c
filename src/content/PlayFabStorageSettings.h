// How the backend storage providers ask for download addresses. Read afresh by every request (from
// the content catalog's worker thread), so a change applies to the next file fetched.
#pragma once

#include <atomic>

struct PlayFabStorageSettings {
    // Whether GetContentDownloadUrl is asked for an address through the content delivery network.
    static inline std::atomic<bool> UseCdn{true};
};
