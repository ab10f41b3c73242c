// The content pack file: a small archive of named entries (records, charts, Ogg clips, PNG pictures).
// Layout: the 8 bytes "RFPACK1\n", a little-endian 32-bit length, a JSON index
// {"entries":[{"name":N,"offset":O,"size":S}]} with offsets counted from the end of the index, then the
// entries' bytes. Packs come from outside: Parse checks every entry before anything reads it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class PackFile {
public:
    // Parses packed bytes (kept, shared). Nothing, with the reason in `error`, for a bad magic, an index
    // that is not JSON, an entry whose name is not a plain file name, or one that lies outside the bytes.
    static std::shared_ptr<const PackFile> Parse(std::shared_ptr<const std::string> bytes,
                                                 std::string* error);

    // The bytes of an entry, or nothing when the pack has no such entry. Valid while the pack lives.
    std::optional<std::string_view> Entry(const std::string& name) const;
    size_t entryCount() const { return entries_.size(); }
    const std::shared_ptr<const std::string>& bytes() const { return bytes_; }

    // A plain name: 1 to 128 characters of letters, digits, '_', '-' and '.', not starting with '.'.
    // Pack entries and pack file names must be plain, so no name can reach outside its folder.
    static bool IsPlainName(std::string_view name);

private:
    struct Span {
        size_t offset;
        size_t size;
    };
    std::shared_ptr<const std::string> bytes_;
    std::map<std::string, Span, std::less<>> entries_;
};

// Builds a pack in memory; entries keep the order they were added in.
class PackWriter {
public:
    // False when the name is not plain or already used.
    bool Add(const std::string& name, std::string bytes);
    std::string Finish() const;

private:
    std::map<std::string, size_t> index_;
    std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace engine
