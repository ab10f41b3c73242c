/*
 * Signs text through OpenSSL with an RSA key kept in a PEM file. LoadOrCreate writes a new key
 * file if there is none and then goes through FromFile, so both ways in share the check that the
 * key is RSA. The signer owns the key until its destructor runs; Sign and PublicKeyBase64 borrow
 * it and encode their binary results with Base64.
 */
#include "engine/store/ReceiptSigner.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace engine {

namespace {

// The header stores the key as void* so that its users need no OpenSSL headers; this is the one
// place that casts it back.
EVP_PKEY* Pkey(void* key) {
    return static_cast<EVP_PKEY*>(key);
}

// O_EXCL makes the open fail when the file exists, so a key already there is never overwritten.
// False therefore means either that or a failed write, and the caller tells them apart by looking
// for the file.
bool WriteOwnerOnly(const std::filesystem::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool ok =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

ReceiptSigner::~ReceiptSigner() {
    EVP_PKEY_free(Pkey(key_));
}

Result<std::unique_ptr<ReceiptSigner>> ReceiptSigner::FromFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) return Error{ErrorCode::NotFound, "no signing key at " + path.string()};
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    // The BIO reads straight from `pem` without copying it, so the string has to outlive the BIO.
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    // A null key is tested first because the type query needs a real one; EVP_PKEY_free accepts
    // null, so both failures share one exit.
    if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
        EVP_PKEY_free(key);
        return Error{ErrorCode::Unreadable,
                     "the signing key file " + path.string() + " holds no RSA private key"};
    }
    // The constructor is private, which rules out std::make_unique; the signer takes over the key
    // here.
    return std::unique_ptr<ReceiptSigner>(new ReceiptSigner(key));
}

Result<std::unique_ptr<ReceiptSigner>> ReceiptSigner::LoadOrCreate(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path)) {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        if (!key) return Error{ErrorCode::Failed, "cannot make a signing key"};
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // `data` points into the BIO's own buffer, so the text is copied out before the BIO is
        // freed.
        const std::string pem(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        EVP_PKEY_free(key);
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        // Another process may have written it meanwhile; reading it below settles which key is used.
        if (!WriteOwnerOnly(path, pem) && !std::filesystem::exists(path))
            return Error{ErrorCode::Failed, "cannot write the signing key file " + path.string()};
    }
    return FromFile(path);
}

std::string ReceiptSigner::Sign(std::string_view data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    std::size_t size = 0;
    std::vector<unsigned char> signature;
    // The first EVP_DigestSign call has no output buffer and only reports the size needed; the
    // second one signs and sets `size` to the bytes written. A 2048-bit key gives 256 bytes.
    // Verifiers have to use the same SHA-1 digest.
    bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, Pkey(key_)) == 1 &&
              EVP_DigestSign(ctx, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()),
                             data.size()) == 1;
    if (ok) {
        signature.resize(size);
        ok = EVP_DigestSign(ctx, signature.data(), &size, reinterpret_cast<const unsigned char*>(data.data()),
                            data.size()) == 1;
    }
    EVP_MD_CTX_free(ctx);
    // Thrown only after the context is freed, so a failure does not leak it.
    if (!ok) throw std::runtime_error("the receipt could not be signed");
    return Base64(std::string_view(reinterpret_cast<const char*>(signature.data()), size));
}

std::string ReceiptSigner::PublicKeyBase64() const {
    unsigned char* der = nullptr;
    // With a null `der`, OpenSSL allocates the buffer itself, and it has to be released with
    // OPENSSL_free. A failed encoding gives an empty string.
    const int size = i2d_PUBKEY(Pkey(key_), &der);
    if (size <= 0) return {};
    std::string out =
        Base64(std::string_view(reinterpret_cast<const char*>(der), static_cast<std::size_t>(size)));
    OPENSSL_free(der);
    return out;
}

std::string ReceiptSigner::Base64(std::string_view bytes) {
    // Every 3 bytes, rounded up, become 4 characters, plus one for the zero EVP_EncodeBlock
    // appends. For 256 bytes that is 86 groups, 344 characters and a buffer of 345, cut back to
    // 344 below.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace engine
