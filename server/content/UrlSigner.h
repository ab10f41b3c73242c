// Time-limited download addresses: HMAC-SHA256 over the storage key and the expiry time, under a
// secret kept in the data folder (owner-only file).
#pragma once

#include <cstdint>
#include <string>

namespace riffline::server {

class UrlSigner {
public:
    explicit UrlSigner(std::string secret) : secret(std::move(secret)) {}

    std::string Sign(const std::string& key, std::int64_t expiresUnixSeconds) const;
    // True when `signature` is the signature of key and expiry, and the expiry has not passed.
    bool Verify(const std::string& key, std::int64_t expiresUnixSeconds, const std::string& signature,
                std::int64_t nowUnixSeconds) const;

private:
    std::string secret;
};

}  // namespace riffline::server
