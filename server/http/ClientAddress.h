// Who a request comes from: the socket's peer, or, when the peer is a trusted proxy, the address that
// proxy appended to X-Forwarded-For; and the key under which an address's allowances are counted.
#pragma once

#include <string>
#include <vector>

namespace riffline::server::http {

class ClientAddress {
public:
    // `trustedProxies`: comma-separated addresses whose X-Forwarded-For is believed; empty: none.
    explicit ClientAddress(const std::string& trustedProxies);

    bool IsTrustedProxy(const std::string& peer) const;
    // The client's address: `peer` itself unless it is a trusted proxy that sent a valid address as the
    // last entry of X-Forwarded-For (the one the proxy itself added; earlier entries are the client's word).
    std::string Resolve(const std::string& peer, const std::string& forwardedFor) const;

    // The text form of an address, IPv4-mapped IPv6 addresses as IPv4; empty when not an address.
    static std::string Normalize(const std::string& address);
    // The key of an address's allowances: an IPv4 address itself, an IPv6 address by its /64 network
    // (one subscriber usually holds a whole /64).
    static std::string LimitKey(const std::string& address);
    static bool IsLoopback(const std::string& address);

private:
    std::vector<std::string> proxies;
};

}  // namespace riffline::server::http
