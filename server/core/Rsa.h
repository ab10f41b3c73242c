// RSA keys and signatures for proofs and receipts: Base64 and Base64url text, PEM and X.509 key forms,
// PKCS#1 v1.5 signatures with SHA-1 (store receipts) and SHA-256 (JWT RS256). Thin checked wrappers over
// OpenSSL; a key is shared read-only between threads.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace riffline::server {

enum class DigestKind { SHA1, SHA256 };

std::string Base64Encode(std::string_view bytes);
// Standard alphabet with padding; nullopt for anything else (spaces and line breaks are not skipped).
std::optional<std::string> Base64Decode(std::string_view text);
std::string Base64UrlEncode(std::string_view bytes);  // no padding
// URL-safe alphabet, padding optional; nullopt for anything else.
std::optional<std::string> Base64UrlDecode(std::string_view text);

class RsaKey {
public:
    ~RsaKey();
    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    static std::unique_ptr<RsaKey> Generate(int bits);
    // A private key in PEM; nullopt when the text is not one.
    static std::unique_ptr<RsaKey> FromPrivatePem(const std::string& pem);
    // A public key from Base64 DER SubjectPublicKeyInfo (the "X.509" form app stores show).
    static std::unique_ptr<RsaKey> FromBase64X509(std::string_view base64);
    // A public key from a JWK's Base64url modulus and exponent.
    static std::unique_ptr<RsaKey> FromJwk(std::string_view modulusB64Url, std::string_view exponentB64Url);
    // Loads the private key at `path`, or generates one and writes it owner-only (0600) when absent.
    // Throws std::runtime_error with a message a user can act on.
    static std::unique_ptr<RsaKey> LoadOrCreate(const std::string& path, int bits);

    bool HasPrivateKey() const { return isPrivate; }
    std::string PrivatePem() const;
    std::string PublicBase64X509() const;
    std::string ModulusB64Url() const;
    std::string ExponentB64Url() const;

    // Signs `data` (PKCS#1 v1.5); throws std::runtime_error without a private key.
    std::string Sign(std::string_view data, DigestKind digest) const;
    // True when `signature` is a valid PKCS#1 v1.5 signature of `data` by this key.
    bool Verify(std::string_view data, std::string_view signature, DigestKind digest) const;

private:
    RsaKey(void* key, bool isPrivate) : key(key), isPrivate(isPrivate) {}
    void* key;  // EVP_PKEY
    bool isPrivate;
};

}  // namespace riffline::server
