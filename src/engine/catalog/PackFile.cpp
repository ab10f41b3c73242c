#include "engine/catalog/PackFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr std::string_view MAGIC = "RFPACK1\n";
constexpr size_t HEADER_BYTES = 12;

size_t IndexLength(const char* header) {
    const auto* b = reinterpret_cast<const unsigned char*>(header);
    return size_t(b[8]) | size_t(b[9]) << 8 | size_t(b[10]) << 16 | size_t(b[11]) << 24;
}

// Reads exactly `size` bytes at `offset`; false on an error or a short file.
bool ReadAt(int file, char* out, size_t size, size_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(file, out, size, static_cast<off_t>(offset));
        if (got <= 0) return false;
        out += got;
        size -= static_cast<size_t>(got);
        offset += static_cast<size_t>(got);
    }
    return true;
}

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}
}  // namespace

PackFile::~PackFile() {
    if (file_ >= 0) ::close(file_);
}

bool PackFile::IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

bool PackFile::ReadIndex(std::string_view indexBytes, size_t totalBytes, PackFile& pack, std::string* error) {
    auto index = nlohmann::json::parse(indexBytes.begin(), indexBytes.end(), nullptr, false);
    if (index.is_discarded() || !index.is_object() || !index.contains("entries") ||
        !index["entries"].is_array())
        return Fail(error, "the pack's index is not valid");
    const size_t dataStart = HEADER_BYTES + indexBytes.size();
    const size_t dataBytes = totalBytes - dataStart;
    for (const auto& e : index["entries"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("offset") ||
            !e["offset"].is_number_unsigned() || !e.contains("size") || !e["size"].is_number_unsigned())
            return Fail(error, "the pack's index has a malformed entry");
        std::string name = e["name"].get<std::string>();
        auto offset = e["offset"].get<uint64_t>();
        auto size = e["size"].get<uint64_t>();
        if (!IsPlainName(name)) return Fail(error, "the pack has an entry with an unsafe name");
        if (offset > dataBytes || size > dataBytes - offset)
            return Fail(error, "the pack's entry '" + name + "' lies outside it");
        if (!pack.entries_.emplace(name, Span{dataStart + size_t(offset), size_t(size)}).second)
            return Fail(error, "the pack has two entries named '" + name + "'");
    }
    return true;
}

std::shared_ptr<const PackFile> PackFile::Parse(std::shared_ptr<const std::string> bytes,
                                                std::string* error) {
    if (!bytes || bytes->size() < HEADER_BYTES || std::string_view(*bytes).substr(0, MAGIC.size()) != MAGIC) {
        Fail(error, "not a content pack");
        return nullptr;
    }
    const size_t indexBytes = IndexLength(bytes->data());
    if (indexBytes > bytes->size() - HEADER_BYTES) {
        Fail(error, "the pack's index runs past its end");
        return nullptr;
    }
    auto pack = std::make_shared<PackFile>();
    if (!ReadIndex(std::string_view(*bytes).substr(HEADER_BYTES, indexBytes), bytes->size(), *pack, error))
        return nullptr;
    pack->bytes_ = std::move(bytes);
    return pack;
}

std::shared_ptr<const PackFile> PackFile::Open(int fileDescriptor, std::string* error) {
    auto pack = std::make_shared<PackFile>();
    pack->file_ = fileDescriptor;  // closed with the pack, whatever happens next
    struct stat info {};
    if (fileDescriptor < 0 || ::fstat(fileDescriptor, &info) != 0) {
        Fail(error, "the pack cannot be read");
        return nullptr;
    }
    const auto totalBytes = static_cast<size_t>(info.st_size);
    char header[HEADER_BYTES];
    if (totalBytes < HEADER_BYTES || !ReadAt(fileDescriptor, header, HEADER_BYTES, 0) ||
        std::string_view(header, MAGIC.size()) != MAGIC) {
        Fail(error, "not a content pack");
        return nullptr;
    }
    const size_t indexBytes = IndexLength(header);
    if (indexBytes > totalBytes - HEADER_BYTES) {
        Fail(error, "the pack's index runs past its end");
        return nullptr;
    }
    std::string index(indexBytes, '\0');
    if (!ReadAt(fileDescriptor, index.data(), indexBytes, HEADER_BYTES)) {
        Fail(error, "the pack cannot be read");
        return nullptr;
    }
    if (!ReadIndex(index, totalBytes, *pack, error)) return nullptr;
    return pack;
}

std::optional<std::string_view> PackFile::Entry(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end() || !bytes_) return std::nullopt;
    return std::string_view(*bytes_).substr(it->second.offset, it->second.size);
}

std::optional<std::string> PackFile::Read(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    if (bytes_) return std::string(*bytes_, it->second.offset, it->second.size);
    std::string out(it->second.size, '\0');
    if (!ReadAt(file_, out.data(), out.size(), it->second.offset)) return std::nullopt;
    return out;
}

bool PackWriter::Add(const std::string& name, std::string bytes) {
    if (!PackFile::IsPlainName(name) || index_.count(name)) return false;
    index_[name] = entries_.size();
    entries_.emplace_back(name, std::move(bytes));
    return true;
}

std::string PackWriter::Finish() const {
    nlohmann::json list = nlohmann::json::array();
    uint64_t offset = 0;
    for (const auto& [name, bytes] : entries_) {
        list.push_back({{"name", name}, {"offset", offset}, {"size", uint64_t(bytes.size())}});
        offset += bytes.size();
    }
    std::string index = nlohmann::json{{"entries", list}}.dump();
    std::string out(MAGIC);
    auto n = static_cast<uint32_t>(index.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out += index;
    for (const auto& entry : entries_) out += entry.second;
    return out;
}

}  // namespace engine
