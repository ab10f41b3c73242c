#include "server/http/ClientAddress.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace riffline::server::http {

namespace ip = boost::asio::ip;

namespace {

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool ParseAddress(const std::string& text, ip::address& address) {
    boost::system::error_code error;
    address = ip::make_address(text, error);
    if (error) return false;
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        address = ip::make_address_v4(ip::v4_mapped, address.to_v6());
    }
    return true;
}

}  // namespace

ClientAddress::ClientAddress(const std::string& trustedProxies) {
    std::size_t start = 0;
    while (start <= trustedProxies.size()) {
        std::size_t end = trustedProxies.find(',', start);
        if (end == std::string::npos) end = trustedProxies.size();
        const std::string normalized = Normalize(Trim(trustedProxies.substr(start, end - start)));
        if (!normalized.empty()) proxies.push_back(normalized);
        start = end + 1;
    }
}

bool ClientAddress::IsTrustedProxy(const std::string& peer) const {
    return std::find(proxies.begin(), proxies.end(), Normalize(peer)) != proxies.end();
}

std::string ClientAddress::Resolve(const std::string& peer, const std::string& forwardedFor) const {
    const std::string self = Normalize(peer);
    if (forwardedFor.empty() || !IsTrustedProxy(self)) return self.empty() ? peer : self;
    const std::size_t comma = forwardedFor.rfind(',');
    const std::string last =
        Normalize(Trim(comma == std::string::npos ? forwardedFor : forwardedFor.substr(comma + 1)));
    return last.empty() ? self : last;
}

std::string ClientAddress::Normalize(const std::string& address) {
    ip::address parsed;
    return ParseAddress(address, parsed) ? parsed.to_string() : std::string();
}

std::string ClientAddress::LimitKey(const std::string& address) {
    ip::address parsed;
    if (!ParseAddress(address, parsed)) return address;
    if (parsed.is_v4()) return parsed.to_string();
    ip::address_v6::bytes_type bytes = parsed.to_v6().to_bytes();
    std::fill(bytes.begin() + 8, bytes.end(), 0);
    return ip::address_v6(bytes).to_string() + "/64";
}

bool ClientAddress::IsLoopback(const std::string& address) {
    ip::address parsed;
    return ParseAddress(address, parsed) && parsed.is_loopback();
}

}  // namespace riffline::server::http
