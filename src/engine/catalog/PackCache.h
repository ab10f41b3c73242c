// Packs kept on this machine by their hash (<cache>/packs/<sha256>.pack), so a pack already fetched is
// never fetched again. Read verifies a cached file against its hash; one that does not match is deleted
// and counts as absent. The catalog opens cached packs by their file (FileOf) and verifies them itself.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class PackCache {
public:
    explicit PackCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    bool Contains(const std::string& hash) const;
    std::optional<std::string> Read(const std::string& hash) const;
    // Stores verified bytes; false when the folder cannot be written (the load goes on uncached).
    bool Store(const std::string& hash, const std::string& bytes) const;
    const std::filesystem::path& folder() const { return folder_; }

    // Deletes a cached pack (it did not match its hash).
    void Remove(const std::string& hash) const;
    // The file a pack of this hash is kept in (whether or not it is there).
    std::filesystem::path FileOf(const std::string& hash) const { return PathOf(hash); }

    // 64 lower-case hex digits: the only names the cache gives its files.
    static bool IsHash(const std::string& text);

private:
    std::filesystem::path PathOf(const std::string& hash) const {
        return folder_ / "packs" / (hash + ".pack");
    }
    std::filesystem::path folder_;
};

}  // namespace engine
