// Session tickets and entity tokens: unguessable (256 bits from the CSPRNG), stored only as SHA-256
// digests, expiring after the configured lifetime. A ticket of a banned player stops working at once.
#pragma once

#include <cstdint>
#include <string>

#include "server/storage/Database.h"

namespace riffline::server {

struct IssuedSession {
    std::string sessionTicket;
    std::string entityToken;
    std::int64_t expiresAtMs;
};

class SessionService {
public:
    SessionService(storage::Database& db, int lifetimeSeconds) : db(db), lifetimeSeconds(lifetimeSeconds) {}

    // Creates a session for `playerId` inside the caller's (sign-in) transaction; drops the player's
    // expired sessions on the way.
    IssuedSession Create(storage::Session& session, const std::string& playerId, std::int64_t nowMs);
    // The player of a valid ticket; throws ApiError NotAuthenticated / InvalidSessionTicket / AccountBanned.
    std::string Authenticate(const std::string& ticket, std::int64_t nowMs);

private:
    storage::Database& db;
    int lifetimeSeconds;
};

}  // namespace riffline::server
