// SHA-256 of byte strings, as lower-case hexadecimal: the hash that names and verifies content packs
// and catalogs. Incremental (Update, then Finish) for large files; HexOf for one-shot hashing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest as 64 lower-case hex digits; the object must not be updated afterwards.
    std::string FinishHex();

    static std::string HexOf(std::string_view bytes);

private:
    void Block(const uint8_t* block);
    std::array<uint32_t, 8> state_;
    std::array<uint8_t, 64> buffer_{};
    size_t buffered_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace engine
