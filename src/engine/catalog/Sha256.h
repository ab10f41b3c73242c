// SHA-256 of byte strings, as lower-case hexadecimal: the hash that names and verifies content packs
// and catalogs. Incremental (Update, then Finish) for large files; HexOf for one-shot hashing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct evp_md_ctx_st;  // OpenSSL's digest context

namespace engine {

// OpenSSL's SHA-256 underneath: it uses the processor's SHA instructions, many times faster than portable
// rounds, and whole packs are hashed on loads and downloads.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* data, size_t size);
    void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
    // The digest as 64 lower-case hex digits; the object must not be updated afterwards.
    std::string FinishHex();

    static std::string HexOf(std::string_view bytes);

private:
    static std::string Hex(const unsigned char* digest, size_t size);
    ::evp_md_ctx_st* context_;
};

}  // namespace engine
