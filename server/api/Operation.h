// One protocol operation (POST /Client/{Name}): whether it needs a session and the handler that turns the
// request body into the "data" of the success envelope, or throws ApiError for the error envelope.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace riffline::server {

struct ServiceContext;

struct RequestContext {
    ServiceContext& services;
    const nlohmann::json& body;
    std::string playerId;       // the session's player; empty for sign-in operations
    std::string remoteAddress;
    std::string baseUrl;        // scheme://host[:port] the client reached, for addresses we hand out
};

struct Operation {
    bool requiresSession = true;
    std::function<nlohmann::json(RequestContext&)> handler;
};

}  // namespace riffline::server
