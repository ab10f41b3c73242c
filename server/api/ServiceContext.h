// Everything one service instance shares between requests. Built once at start, then read by every
// worker thread; the members are thread-safe.
#pragma once

#include <memory>
#include <string>

#include "server/ServerOptions.h"
#include "server/api/OperationRegistry.h"
#include "server/auth/IdentityProviders.h"
#include "server/auth/LocalIdentityProvider.h"
#include "server/auth/RateLimiter.h"
#include "server/auth/SessionService.h"
#include "server/cloud/CloudFunctionRegistry.h"
#include "server/content/ContentStore.h"
#include "server/content/UrlSigner.h"
#include "server/core/Rsa.h"
#include "server/storage/Database.h"

namespace riffline::server {

struct ServiceContext {
    ServerOptions options;
    std::unique_ptr<storage::Database> db;
    std::unique_ptr<SessionService> sessions;
    std::unique_ptr<RateLimiter> playerLimiter;
    std::unique_ptr<RateLimiter> addressLimiter;
    std::unique_ptr<ContentStore> content;
    std::unique_ptr<UrlSigner> urlSigner;
    std::string adminSecret;
    std::unique_ptr<LocalIdentityProvider> localIdentity;  // only when enabled
    std::unique_ptr<IdentityProviders> identity;
    std::unique_ptr<RsaKey> googlePlayKey;                 // none: receipts are not accepted
    CloudFunctionRegistry cloudFunctions;
    OperationRegistry operations;
};

}  // namespace riffline::server
