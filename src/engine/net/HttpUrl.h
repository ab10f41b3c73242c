// A parsed http:// or https:// base address: "https://host[:port][/prefix]".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct HttpUrl {
    std::string scheme;  // "http" or "https"
    std::string host;    // without brackets for IPv6 literals
    int port = 0;        // the scheme's default when the address names none
    std::string prefix;  // path before every request's path, without a trailing '/'; may be empty

    bool secure() const { return scheme == "https"; }
    // "scheme://host:port" (IPv6 literals in brackets), what connections are opened to.
    std::string Origin() const;
    // True for 127.0.0.0/8, ::1 and "localhost".
    bool IsLoopback() const;

    // Nothing when the text is not such an address (no scheme, another scheme, no host, a bad port,
    // a query or fragment).
    static std::optional<HttpUrl> Parse(std::string_view text);
};

}  // namespace engine
