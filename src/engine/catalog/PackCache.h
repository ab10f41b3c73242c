// Packs kept on this machine by their hash (<cache>/packs/<sha256>.pack), so a pack already fetched is
// never fetched again. A cached file is verified against its hash each time it is read; one that does
// not match is deleted and counts as absent.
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

    // 64 lower-case hex digits: the only names the cache gives its files.
    static bool IsHash(const std::string& text);

private:
    std::filesystem::path PathOf(const std::string& hash) const { return folder_ / "packs" / (hash + ".pack"); }
    std::filesystem::path folder_;
};

}  // namespace engine
