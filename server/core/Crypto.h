// Cryptographic helpers of the title service: unguessable tokens, digests and message signatures.
// Everything here is a thin, checked wrapper over OpenSSL.
#pragma once

#include <string>
#include <string_view>

namespace riffline::server {

// Hex text of `byteCount` bytes from OpenSSL's CSPRNG; throws std::runtime_error if it cannot deliver.
std::string RandomHex(std::size_t byteCount);
// Lower-case hex SHA-256 of `data`.
std::string Sha256Hex(std::string_view data);
// Lower-case hex HMAC-SHA256 of `data` under `key`.
std::string HmacSha256Hex(std::string_view key, std::string_view data);
// Compares without leaking the position of the first difference through timing.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace riffline::server

namespace riffline::server {
// Lower-case hex SHA-256 of a file's bytes, read in chunks; throws std::runtime_error if unreadable.
std::string Sha256FileHex(const std::string& path);
}  // namespace riffline::server
