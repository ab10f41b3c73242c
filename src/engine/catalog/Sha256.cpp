#include "engine/catalog/Sha256.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cassert>

namespace engine {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    const bool started = context_ && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1;
    assert(started && "OpenSSL provides SHA-256");
    (void)started;
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(context_);
}

void Sha256::Update(const void* data, size_t size) {
    EVP_DigestUpdate(context_, data, size);
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_DigestFinal_ex(context_, digest, &size);
    return Hex(digest, size);
}

std::string Sha256::Hex(const unsigned char* digest, size_t size) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex(2 * size, '0');
    for (size_t i = 0; i < size; ++i) {
        hex[2 * i] = HEX[digest[i] >> 4];
        hex[2 * i + 1] = HEX[digest[i] & 0xF];
    }
    return hex;
}

std::string Sha256::HexOf(std::string_view bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    ::SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    return Hex(digest, SHA256_DIGEST_LENGTH);
}

}  // namespace engine
