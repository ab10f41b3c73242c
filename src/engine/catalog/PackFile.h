// The content pack file: a small archive of named entries (records, charts, Ogg clips, PNG pictures).
// Layout: the 8 bytes "RFPACK1\n", a little-endian 32-bit length, a JSON index
// {"entries":[{"name":N,"offset":O,"size":S}]} with offsets counted from the end of the index, then the
// entries' bytes. Packs come from outside: Parse and Open check every entry before anything reads it.
// A pack is either held in memory (Parse) or read from its file by offset (Open: only the header and the
// index are read up front, each entry when it is asked for).
#pragma once

#include <cstdint>
#include <filesystem>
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
    // Takes an open file descriptor of a pack (closed with the pack) and reads its header and index, with
    // the same checks as Parse; entries are read by offset when asked for. Nothing, with the reason in
    // `error`, for a file Parse would refuse or that cannot be read.
    static std::shared_ptr<const PackFile> Open(int fileDescriptor, std::string* error);

    ~PackFile();
    PackFile() = default;
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // The bytes of an entry of a pack in memory, or nothing when the pack has no such entry (or is read
    // from its file). Valid while the pack lives.
    std::optional<std::string_view> Entry(const std::string& name) const;
    // A copy of an entry's bytes, either way the pack is held; nothing when there is no such entry or
    // the file cannot be read.
    std::optional<std::string> Read(const std::string& name) const;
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
    // Fills entries_ from the index bytes; `totalBytes` is the whole pack's length.
    static bool ReadIndex(std::string_view index, size_t totalBytes, PackFile& pack, std::string* error);
    std::shared_ptr<const std::string> bytes_;
    int file_ = -1;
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
