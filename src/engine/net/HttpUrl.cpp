/*
 * Splits a base address into scheme, host, port and prefix, and builds the origin back from those
 * parts. Parse works from left to right and returns nothing at the first part it cannot accept, so
 * a returned HttpUrl has a host and a port from 1 to 65535.
 */
#include "engine/net/HttpUrl.h"

#include <algorithm>
#include <cctype>

namespace engine {

std::string HttpUrl::Origin() const {
    const bool ipv6 = host.find(':') != std::string::npos;
    return scheme + "://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool HttpUrl::IsLoopback() const {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

std::optional<HttpUrl> HttpUrl::Parse(std::string_view text) {
    HttpUrl url;
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    url.scheme = std::string(text.substr(0, schemeEnd));
    std::transform(url.scheme.begin(), url.scheme.end(), url.scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
    std::string_view rest = text.substr(schemeEnd + 3);
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;

    const size_t pathStart = rest.find('/');
    // Without a slash pathStart is npos, and substr then takes the whole rest as the authority.
    std::string_view authority = rest.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? std::string_view{} : rest.substr(pathStart);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in addresses

    std::string_view portText;
    // Brackets keep the address's own colons away from the port split: "[::1]:8080" gives host
    // "::1" and port text "8080".
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        url.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
            if (portText.empty()) return std::nullopt;
        }
    } else {
        const size_t colon = authority.find(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            // A colon with no digits after it is rejected rather than read as the default port.
            if (portText.empty()) return std::nullopt;
        }
    }
    if (url.host.empty()) return std::nullopt;
    const bool ipv6 = url.host.find(':') != std::string::npos;
    const bool hostCharsValid = std::all_of(url.host.begin(), url.host.end(), [ipv6](char c) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        return ipv6 ? (std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')
                    : (alnum || c == '.' || c == '-' || c == '_');
    });
    if (!hostCharsValid) return std::nullopt;
    if (!portText.empty()) {
        // At most five digits keeps std::stoi within range; a value such as 99999 is then refused
        // by the limit check.
        if (portText.size() > 5 ||
            !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        url.port = std::stoi(std::string(portText));
        if (url.port < 1 || url.port > 65535) return std::nullopt;
    } else {
        url.port = url.secure() ? 443 : 80;
    }
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are gone by now, so "/api/" is stored as "/api" and a request path "/x"
    // becomes "/api/x".
    url.prefix = std::string(path);
    return url;
}

}  // namespace engine
