// What one HTTP request came back with: the answer (any status), or why no answer arrived.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Why a request has no answer.
enum class HttpError {
    NONE,         // an answer arrived; look at its status
    CONNECTION,   // could not connect, the connection broke, timed out, or TLS was refused
    INVALID_URL,  // the client's address is not an http:// or https:// address
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
    HttpError error = HttpError::NONE;
    std::string errorText;  // for logs: what the transport reported
    int status = 0;         // HTTP status; 0 without an answer
    HttpHeaders headers;
    std::string body;

    bool answered() const { return error == HttpError::NONE; }
    // The first header of that name (case-insensitive), or empty.
    std::string Header(std::string_view name) const;
};

}  // namespace engine
