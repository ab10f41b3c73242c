#include "server/content/ContentStore.h"

#include <filesystem>
#include <stdexcept>

#include "server/core/Clock.h"
#include "server/core/Crypto.h"

namespace riffline::server {

namespace fs = std::filesystem;

ContentStore::ContentStore(std::string directory) : directory(std::move(directory)) {
    fs::create_directories(this->directory);
}

bool ContentStore::IsValidKey(const std::string& key) {
    if (key.empty() || key.size() > 256 || key.front() == '/' || key.find("..") != std::string::npos) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-' || c == '/';
        if (!ok) return false;
    }
    return true;
}

ContentFile ContentStore::Upload(storage::Database& db, const std::string& key, const std::string& sourcePath,
                                 const std::string& contentType) {
    if (!IsValidKey(key)) throw std::runtime_error("invalid content key '" + key + "' (letters, digits, . _ - / only)");
    const std::string hash = Sha256FileHex(sourcePath);
    const fs::path target = fs::path(directory) / hash;
    if (!fs::exists(target)) {
        // Copy beside the target, then rename: a crash never leaves a partial file under a hash name.
        const fs::path temporary = fs::path(directory) / (hash + ".part-" + RandomHex(4));
        fs::copy_file(sourcePath, temporary, fs::copy_options::overwrite_existing);
        fs::rename(temporary, target);
    }
    ContentFile file{key, target.string(), static_cast<std::int64_t>(fs::file_size(target)), hash, contentType};
    db.Write([&](storage::Session& s) {
        s.Execute(
            "INSERT INTO content_files (key, stored_name, size, sha256, content_type, updated_at)"
            " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (key) DO UPDATE SET stored_name = excluded.stored_name,"
            " size = excluded.size, sha256 = excluded.sha256, content_type = excluded.content_type,"
            " updated_at = excluded.updated_at",
            {key, hash, file.size, hash, contentType, NowMs()});
    });
    return file;
}

std::optional<ContentFile> ContentStore::Find(storage::Database& db, const std::string& key) const {
    std::optional<ContentFile> out;
    db.Read([&](storage::Session& s) {
        auto rows = s.Query("SELECT stored_name, size, sha256, content_type FROM content_files WHERE key = $1", {key});
        if (!rows.empty()) {
            out = ContentFile{key, (fs::path(directory) / rows[0].Text(0)).string(), rows[0].Int(1), rows[0].Text(2),
                              rows[0].Text(3)};
        }
    });
    return out;
}

}  // namespace riffline::server
