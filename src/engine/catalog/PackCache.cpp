#include "engine/catalog/PackCache.h"

#include <fstream>
#include <sstream>

#include "engine/catalog/Sha256.h"

namespace engine {

bool PackCache::IsHash(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool PackCache::Contains(const std::string& hash) const {
    std::error_code ec;
    return IsHash(hash) && !folder_.empty() && std::filesystem::is_regular_file(PathOf(hash), ec);
}

std::optional<std::string> PackCache::Read(const std::string& hash) const {
    if (!Contains(hash)) return std::nullopt;
    std::ifstream in(PathOf(hash), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    std::string bytes = out.str();
    if (Sha256::HexOf(bytes) != hash) {
        std::error_code ec;
        std::filesystem::remove(PathOf(hash), ec);
        return std::nullopt;
    }
    return bytes;
}

void PackCache::Remove(const std::string& hash) const {
    if (!IsHash(hash) || folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove(PathOf(hash), ec);
}

bool PackCache::Store(const std::string& hash, const std::string& bytes) const {
    if (!IsHash(hash) || folder_.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(folder_ / "packs", ec);
    auto temporary = PathOf(hash);
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    std::filesystem::rename(temporary, PathOf(hash), ec);
    return !ec;
}

}  // namespace engine
