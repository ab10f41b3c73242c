// The sign-in every login operation shares: find or create the account of (provider, key), refuse a
// banned one, record the time and issue a session; one transaction. Answers the LoginResult.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "server/api/Operation.h"

namespace riffline::server {

nlohmann::json SignIn(RequestContext& ctx, const std::string& provider, const std::string& providerKey, bool createAccount,
                      const std::string& origination);

}  // namespace riffline::server
