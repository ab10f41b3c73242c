// Fetches the bytes at a location for the content catalog: a catalog file, its hash file or a pack.
// The catalog picks a provider by the location's scheme ("playfab://key" goes to the backend storage
// provider; a location without a scheme is a local file) and calls it on its worker thread (and, for
// downloads, on a few threads of its own at once).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
    // Fetches the location into `file` (written under a temporary name, then renamed), provided its bytes
    // hash to `expectedHash`; false with the reason in `error` otherwise (and no file is left). Providers
    // that download override it to write the bytes once as they arrive. May run on several threads at once.
    virtual bool FetchToFile(const std::string& location, const std::filesystem::path& file,
                             const std::string& expectedHash, std::string* error);
    // Called before a batch of fetches (the catalog's downloads) with every location it will fetch, so a
    // provider can make ready ahead what each needs (a signed address) while earlier ones download.
    // Must not block; the fetches still work when nothing was made ready.
    virtual void PrepareFetches(const std::vector<std::string>& /*locations*/) {}
    // Called when a batch of fetches is over: a provider that keeps connections open for the next fetch
    // closes them (a server may hold a thread for each open connection).
    virtual void CloseIdleConnections() {}
};

}  // namespace engine
