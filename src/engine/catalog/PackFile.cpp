#include "engine/catalog/PackFile.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr std::string_view MAGIC = "RFPACK1\n";
constexpr size_t HEADER_BYTES = 12;
}  // namespace

bool PackFile::IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

std::shared_ptr<const PackFile> PackFile::Parse(std::shared_ptr<const std::string> bytes,
                                                std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<const PackFile> {
        if (error) *error = why;
        return nullptr;
    };
    if (!bytes || bytes->size() < HEADER_BYTES || std::string_view(*bytes).substr(0, MAGIC.size()) != MAGIC)
        return fail("not a content pack");
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    size_t indexBytes = size_t(b[8]) | size_t(b[9]) << 8 | size_t(b[10]) << 16 | size_t(b[11]) << 24;
    if (indexBytes > bytes->size() - HEADER_BYTES) return fail("the pack's index runs past its end");
    auto index = nlohmann::json::parse(bytes->begin() + HEADER_BYTES,
                                       bytes->begin() + HEADER_BYTES + indexBytes, nullptr, false);
    if (index.is_discarded() || !index.is_object() || !index.contains("entries") ||
        !index["entries"].is_array())
        return fail("the pack's index is not valid");
    auto pack = std::make_shared<PackFile>();
    size_t dataStart = HEADER_BYTES + indexBytes;
    size_t dataBytes = bytes->size() - dataStart;
    for (const auto& e : index["entries"]) {
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("offset") ||
            !e["offset"].is_number_unsigned() || !e.contains("size") || !e["size"].is_number_unsigned())
            return fail("the pack's index has a malformed entry");
        std::string name = e["name"].get<std::string>();
        auto offset = e["offset"].get<uint64_t>();
        auto size = e["size"].get<uint64_t>();
        if (!IsPlainName(name)) return fail("the pack has an entry with an unsafe name");
        if (offset > dataBytes || size > dataBytes - offset)
            return fail("the pack's entry '" + name + "' lies outside it");
        if (!pack->entries_.emplace(name, Span{dataStart + size_t(offset), size_t(size)}).second)
            return fail("the pack has two entries named '" + name + "'");
    }
    pack->bytes_ = std::move(bytes);
    return pack;
}

std::optional<std::string_view> PackFile::Entry(const std::string& name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return std::string_view(*bytes_).substr(it->second.offset, it->second.size);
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
