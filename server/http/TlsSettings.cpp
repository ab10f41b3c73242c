#include "server/http/TlsSettings.h"

#include <openssl/ssl.h>

#include <stdexcept>

namespace riffline::server::http {

namespace ssl = boost::asio::ssl;

ssl::context TlsSettings::MakeContext() const {
    ssl::context context(ssl::context::tls_server);
    context.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_compression | ssl::context::single_dh_use);
    SSL_CTX* native = context.native_handle();
    int version = 0;
    if (minimumVersion == "1.2")
        version = TLS1_2_VERSION;
    else if (minimumVersion == "1.3")
        version = TLS1_3_VERSION;
    else
        throw std::runtime_error("unknown TLS version '" + minimumVersion + "' (1.2 or 1.3)");
    SSL_CTX_set_min_proto_version(native, version);
    SSL_CTX_set_options(native, SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_RENEGOTIATION);
    if (SSL_CTX_set_cipher_list(native, ciphers.c_str()) != 1) {
        throw std::runtime_error("no usable TLS cipher suite in '" + ciphers + "'");
    }
    boost::system::error_code error;
    context.use_certificate_chain_file(certificateFile, error);
    if (!error) context.use_private_key_file(keyFile, ssl::context::pem, error);
    if (error || SSL_CTX_check_private_key(native) != 1) {
        throw std::runtime_error("cannot load the TLS certificate or key");
    }
    return context;
}

}  // namespace riffline::server::http
