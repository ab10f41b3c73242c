// One binding of an action: an authored control path, an optional override (rebinding), and composite
// markers kept for the rebinding screen (composites themselves do not produce values here).
#pragma once

#include <string>

namespace engine {

struct InputBinding {
    std::string path;          // authored, e.g. "<Keyboard>/d"
    std::string overridePath;  // empty = no override
    std::string name;          // part name inside a composite ("up", "negative"), or composite type
    bool isComposite = false;
    bool isPartOfComposite = false;

    // The override if any, else the authored path.
    const std::string& effectivePath() const { return overridePath.empty() ? path : overridePath; }
    bool hasOverride() const { return !overridePath.empty(); }
};

}  // namespace engine
