#include "server/content/UrlSigner.h"

#include "server/core/Crypto.h"

namespace riffline::server {

std::string UrlSigner::Sign(const std::string& key, std::int64_t expiresUnixSeconds) const {
    return HmacSha256Hex(secret, "content\n" + key + "\n" + std::to_string(expiresUnixSeconds));
}

bool UrlSigner::Verify(const std::string& key, std::int64_t expiresUnixSeconds, const std::string& signature,
                       std::int64_t nowUnixSeconds) const {
    if (expiresUnixSeconds < nowUnixSeconds) return false;
    return ConstantTimeEquals(Sign(key, expiresUnixSeconds), signature);
}

}  // namespace riffline::server
