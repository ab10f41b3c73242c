// Fetches the bytes at a location for the content catalog: a catalog file, its hash file or a pack.
// The catalog picks a provider by the location's scheme ("playfab://key" goes to the backend storage
// provider; a location without a scheme is a local file) and calls it on its worker thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class ResourceProvider {
public:
    virtual ~ResourceProvider() = default;
    // The bytes, or nothing with the reason in `error`. Runs on the catalog's worker thread (and on the
    // caller's thread while the catalog initializes); may block.
    virtual std::optional<std::string> Fetch(const std::string& location, std::string* error) = 0;
    // True when fetching costs a download: fetched packs are then kept in the cache folder and count in
    // the download size until they are.
    virtual bool IsRemote() const = 0;
    // The file on this machine that holds the location, when there is one (then a pack is read from it
    // by offset instead of fetched whole); nothing otherwise, or when the location is not allowed.
    virtual std::optional<std::filesystem::path> LocalFile(const std::string& /*location*/) const {
        return std::nullopt;
    }
};

}  // namespace engine
