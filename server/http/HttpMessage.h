// One request and one answer as the service's handlers see them, independent of the HTTP library.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace riffline::server::http {

struct HttpRequest {
    std::string method;                             // as sent: "GET", "POST", ...
    std::string path;                               // percent-decoded, without the query string
    std::multimap<std::string, std::string> query;  // decoded query parameters
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;           // empty until the body has been read
    std::string clientAddress;  // the peer, or the address a trusted proxy forwarded for
    std::string peerAddress;    // the socket's peer
    std::string localBaseUrl;   // scheme://address:port this connection reached, never from the Host header
    bool tls = false;

    // The first value of a header (names compare case-insensitively); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
    // The first value of a query parameter; empty when absent.
    std::string Query(const std::string& name) const;
};

// A part of a stored file, sent as the answer's body without being read into memory.
struct FileSlice {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

struct HttpResponse {
    int status = 200;
    std::string contentType;
    std::string body;
    std::optional<FileSlice> file;  // set: the body is this part of a file
    bool headOnly = false;          // HEAD: the header says the length, no body follows
    std::vector<std::pair<std::string, std::string>> headers;
    std::string logPlayer;  // the player the access log line names, when known
    // Set when the answer may leave only once something the handler started has finished (the disk
    // sync of the writes it reports). The server calls it once with a continuation and goes on serving;
    // the answer is sent when the continuation runs (from any thread): as it is with true, replaced by
    // a 500 with false.
    std::function<void(std::function<void(bool ready)>)> sendWhen;

    void SetHeader(const std::string& name, const std::string& value) { headers.emplace_back(name, value); }
    std::uint64_t BodyLength() const { return file ? file->length : body.size(); }
};

// Decodes %XX escapes (and '+' as a space when `plusIsSpace`); malformed escapes stay as they are.
std::string PercentDecode(const std::string& text, bool plusIsSpace);
// Splits "a=1&b=2" into decoded pairs.
std::multimap<std::string, std::string> ParseQuery(const std::string& text);

}  // namespace riffline::server::http
