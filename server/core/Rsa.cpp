#include "server/core/Rsa.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace riffline::server {

namespace {

const char* standardAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char* urlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (rest == 2) out += alphabet[(v >> 6) & 63];
        if (pad) out.append(rest == 1 ? "==" : "=");
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text, const char* alphabet, bool padRequired) {
    int table[256];
    for (int& t : table) t = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = i;
    std::size_t end = text.size();
    std::size_t padding = 0;
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    if (padRequired && text.size() % 4 != 0) return std::nullopt;
    if (padding > 0 && text.size() % 4 != 0) return std::nullopt;
    if (end % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(end * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < end; ++i) {
        const int v = table[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

EVP_PKEY* Pkey(void* key) { return static_cast<EVP_PKEY*>(key); }

std::string BignumParam(EVP_PKEY* key, const char* name) {
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1) throw std::runtime_error("cannot read an RSA key parameter");
    std::string bytes(static_cast<std::size_t>(BN_num_bytes(value)), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return bytes;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) { return Encode(bytes, standardAlphabet, true); }
std::optional<std::string> Base64Decode(std::string_view text) { return Decode(text, standardAlphabet, true); }
std::string Base64UrlEncode(std::string_view bytes) { return Encode(bytes, urlAlphabet, false); }
std::optional<std::string> Base64UrlDecode(std::string_view text) { return Decode(text, urlAlphabet, false); }

RsaKey::~RsaKey() { EVP_PKEY_free(Pkey(key)); }

std::unique_ptr<RsaKey> RsaKey::Generate(int bits) {
    EVP_PKEY* generated = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (!generated) throw std::runtime_error("cannot generate an RSA key");
    return std::unique_ptr<RsaKey>(new RsaKey(generated, true));
}

std::unique_ptr<RsaKey> RsaKey::FromPrivatePem(const std::string& pem) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    EVP_PKEY* loaded = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!loaded) return nullptr;
    if (EVP_PKEY_get_base_id(loaded) != EVP_PKEY_RSA) {
        EVP_PKEY_free(loaded);
        return nullptr;
    }
    return std::unique_ptr<RsaKey>(new RsaKey(loaded, true));
}

std::unique_ptr<RsaKey> RsaKey::FromBase64X509(std::string_view base64) {
    auto der = Base64Decode(base64);
    if (!der || der->empty()) return nullptr;
    const auto* p = reinterpret_cast<const unsigned char*>(der->data());
    EVP_PKEY* loaded = d2i_PUBKEY(nullptr, &p, static_cast<long>(der->size()));
    if (!loaded) return nullptr;
    if (EVP_PKEY_get_base_id(loaded) != EVP_PKEY_RSA) {
        EVP_PKEY_free(loaded);
        return nullptr;
    }
    return std::unique_ptr<RsaKey>(new RsaKey(loaded, false));
}

std::unique_ptr<RsaKey> RsaKey::FromJwk(std::string_view modulusB64Url, std::string_view exponentB64Url) {
    auto n = Base64UrlDecode(modulusB64Url);
    auto e = Base64UrlDecode(exponentB64Url);
    if (!n || !e || n->size() < 128 || e->empty()) return nullptr;  // at least 1024-bit moduli
    BIGNUM* bn = BN_bin2bn(reinterpret_cast<const unsigned char*>(n->data()), static_cast<int>(n->size()), nullptr);
    BIGNUM* be = BN_bin2bn(reinterpret_cast<const unsigned char*>(e->data()), static_cast<int>(e->size()), nullptr);
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, bn);
    OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, be);
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(builder);
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* made = nullptr;
    const bool ok = context && params && EVP_PKEY_fromdata_init(context) == 1 &&
                    EVP_PKEY_fromdata(context, &made, EVP_PKEY_PUBLIC_KEY, params) == 1;
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(builder);
    BN_free(bn);
    BN_free(be);
    if (!ok) {
        EVP_PKEY_free(made);
        return nullptr;
    }
    return std::unique_ptr<RsaKey>(new RsaKey(made, false));
}

std::unique_ptr<RsaKey> RsaKey::LoadOrCreate(const std::string& path, int bits) {
    std::ifstream in(path);
    if (in) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(path.c_str(), 0600);
        std::stringstream text;
        text << in.rdbuf();
        auto key = FromPrivatePem(text.str());
        if (!key) throw std::runtime_error("the key file " + path + " holds no RSA private key; delete it to make a new one");
        return key;
    }
    auto key = Generate(bits);
    const std::string pem = key->PrivatePem();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Another instance may have written it meanwhile.
        if (errno == EEXIST) return LoadOrCreate(path, bits);
        throw std::runtime_error("cannot create the key file " + path + ": " + std::strerror(errno));
    }
    const bool ok = ::write(fd, pem.data(), pem.size()) == static_cast<ssize_t>(pem.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw std::runtime_error("cannot write the key file " + path);
    return key;
}

std::string RsaKey::PrivatePem() const {
    if (!isPrivate) throw std::runtime_error("no private key");
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, Pkey(key), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string out(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return out;
}

std::string RsaKey::PublicBase64X509() const {
    unsigned char* der = nullptr;
    const int size = i2d_PUBKEY(Pkey(key), &der);
    if (size <= 0) throw std::runtime_error("cannot encode an RSA public key");
    std::string out = Base64Encode(std::string_view(reinterpret_cast<char*>(der), static_cast<std::size_t>(size)));
    OPENSSL_free(der);
    return out;
}

std::string RsaKey::ModulusB64Url() const { return Base64UrlEncode(BignumParam(Pkey(key), OSSL_PKEY_PARAM_RSA_N)); }
std::string RsaKey::ExponentB64Url() const { return Base64UrlEncode(BignumParam(Pkey(key), OSSL_PKEY_PARAM_RSA_E)); }

std::string RsaKey::Sign(std::string_view data, DigestKind digest) const {
    if (!isPrivate) throw std::runtime_error("signing needs a private key");
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::size_t length = 0;
    std::string signature;
    bool ok = EVP_DigestSignInit(context, nullptr, digest == DigestKind::SHA1 ? EVP_sha1() : EVP_sha256(), nullptr,
                                 Pkey(key)) == 1 &&
              EVP_DigestSign(context, nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    if (ok) {
        signature.resize(length);
        ok = EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
        signature.resize(length);
    }
    EVP_MD_CTX_free(context);
    if (!ok) throw std::runtime_error("RSA signing failed");
    return signature;
}

bool RsaKey::Verify(std::string_view data, std::string_view signature, DigestKind digest) const {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_PKEY_CTX* keyContext = nullptr;
    bool ok = EVP_DigestVerifyInit(context, &keyContext, digest == DigestKind::SHA1 ? EVP_sha1() : EVP_sha256(), nullptr,
                                   Pkey(key)) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(keyContext, RSA_PKCS1_PADDING) == 1 &&
              EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok;
}

}  // namespace riffline::server
