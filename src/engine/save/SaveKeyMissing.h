// Raised by SaveStore::LoadRecord(key) when there is no readable record under the key, the one load
// that has no default. Callers that cannot be sure the record exists check SaveStore::HasKey first.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

class SaveKeyMissing : public std::runtime_error {
public:
    // reason completes "no saved record under key "<key>"", e.g. "the key is absent".
    SaveKeyMissing(std::string_view key, std::string_view reason)
        : std::runtime_error("no saved record under key \"" + std::string(key) +
                             "\": " + std::string(reason)),
          missingKey(key) {}

    // The key exactly as the caller asked for it.
    const std::string& Key() const noexcept { return missingKey; }

private:
    std::string missingKey;
};

}  // namespace engine
