// The authored pool of loading hints: text identifiers ("TOOLTIP_LOADING_HINT1", ...) the transition screen picks from.
#pragma once

#include <optional>
#include <string>
#include <vector>

class HintList {
public:
    std::vector<std::string> allHints;

    // From {"allHints": [...]}; nothing when the text is not such a record.
    static std::optional<HintList> FromJson(const std::string& text);
};
