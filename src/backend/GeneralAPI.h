// Small helpers around the backend calls that hold no state.
#pragma once

#include <string>

class GeneralAPI {
public:
    // The application's version for display: "v" directly followed by the version, nothing after it.
    static std::string GetVersionString();
};
