// The server side TLS configuration: certificate and key, the lowest protocol version and the TLS 1.2
// cipher suites (forward-secret AEAD suites by default; TLS 1.3 suites are all of that kind).
#pragma once

#include <boost/asio/ssl/context.hpp>
#include <string>

namespace riffline::server::http {

struct TlsSettings {
    static constexpr const char* defaultCiphers =
        "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
        "ECDHE-RSA-AES256-GCM-SHA384:ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-RSA-CHACHA20-POLY1305";

    std::string certificateFile;
    std::string keyFile;
    std::string minimumVersion = "1.2";  // "1.2" or "1.3"
    std::string ciphers = defaultCiphers;

    // Throws std::runtime_error naming what is wrong (unreadable files, unknown version or suites).
    boost::asio::ssl::context MakeContext() const;
};

}  // namespace riffline::server::http
