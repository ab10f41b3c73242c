// Signs store receipts the way Google Play does: RSA PKCS#1 v1.5 over SHA-1, Base64. The private key is
// a PEM file (owner-only); it is read once and never logged or copied anywhere.
//   auto signer = ReceiptSigner::FromFile(path);     // !signer: signer.error().message says why
//   std::string signature = (*signer)->Sign(purchaseJson);
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/Result.h"

namespace engine {

class ReceiptSigner {
public:
    ~ReceiptSigner();
    ReceiptSigner(const ReceiptSigner&) = delete;
    ReceiptSigner& operator=(const ReceiptSigner&) = delete;

    // Reads the PEM private key at `path`; NotFound or Unreadable (no RSA private key) otherwise.
    static Result<std::unique_ptr<ReceiptSigner>> FromFile(const std::filesystem::path& path);
    // Like FromFile, but first makes a new 2048-bit key there (mode 0600) when the file is absent.
    static Result<std::unique_ptr<ReceiptSigner>> LoadOrCreate(const std::filesystem::path& path);

    std::string Sign(std::string_view data) const;
    // The public half as Base64 DER SubjectPublicKeyInfo (what a service is configured with).
    std::string PublicKeyBase64() const;

    static std::string Base64(std::string_view bytes);

private:
    explicit ReceiptSigner(void* key) : key_(key) {}
    void* key_;  // EVP_PKEY
};

}  // namespace engine
