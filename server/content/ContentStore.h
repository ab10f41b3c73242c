// The title's file storage: files kept under the data folder's content/ by their SHA-256, and a row per
// storage key (key -> file, size, hash, media type) in the database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/storage/Database.h"

namespace riffline::server {

struct ContentFile {
    std::string key;
    std::string path;  // the stored file
    std::int64_t size;
    std::string sha256;
    std::string contentType;
};

class ContentStore {
public:
    explicit ContentStore(std::string directory);

    // Copies `sourcePath` into the store and records it under `key` (replacing an earlier file).
    // Throws std::runtime_error (bad key, unreadable file).
    ContentFile Upload(storage::Database& db, const std::string& key, const std::string& sourcePath,
                       const std::string& contentType);
    std::optional<ContentFile> Find(storage::Database& db, const std::string& key) const;
    // Storage keys are 1 to 256 characters of letters, digits, '.', '_', '-' and '/', without "..",
    // and do not start with '/'.
    static bool IsValidKey(const std::string& key);
    const std::string& Directory() const { return directory; }

private:
    std::string directory;
};

}  // namespace riffline::server
