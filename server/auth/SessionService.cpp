#include "server/auth/SessionService.h"

#include "server/api/ApiError.h"
#include "server/core/Crypto.h"

namespace riffline::server {

IssuedSession SessionService::Create(storage::Session& session, const std::string& playerId, std::int64_t nowMs) {
    session.Execute("DELETE FROM sessions WHERE player_id = $1 AND expires_at <= $2", {playerId, nowMs});
    IssuedSession issued;
    issued.sessionTicket = playerId + "-" + RandomHex(32);
    issued.entityToken = RandomHex(32);
    issued.expiresAtMs = nowMs + std::int64_t{lifetimeSeconds} * 1000;
    session.Execute(
        "INSERT INTO sessions (ticket_hash, entity_token_hash, player_id, created_at, expires_at)"
        " VALUES ($1, $2, $3, $4, $5)",
        {Sha256Hex(issued.sessionTicket), Sha256Hex(issued.entityToken), playerId, nowMs, issued.expiresAtMs});
    return issued;
}

std::string SessionService::Authenticate(const std::string& ticket, std::int64_t nowMs) {
    if (ticket.empty()) throw ApiError(ErrorCode::NOT_AUTHENTICATED, "This operation requires a session ticket (X-Authorization).");
    if (ticket.size() > 512) throw ApiError(ErrorCode::INVALID_SESSION_TICKET, "Invalid session ticket.");
    std::vector<storage::Row> rows;
    db.Read([&](storage::Session& s) {
        rows = s.Query(
            "SELECT s.player_id, s.expires_at, p.banned_until FROM sessions s JOIN players p ON p.id = s.player_id"
            " WHERE s.ticket_hash = $1",
            {Sha256Hex(ticket)});
    });
    if (rows.empty()) throw ApiError(ErrorCode::INVALID_SESSION_TICKET, "Invalid session ticket.");
    if (rows[0].Int(1) <= nowMs) throw ApiError(ErrorCode::INVALID_SESSION_TICKET, "The session ticket has expired; sign in again.");
    if (!rows[0].IsNull(2) && rows[0].Int(2) > nowMs) throw ApiError(ErrorCode::ACCOUNT_BANNED, "The account is banned.");
    return rows[0].Text(0);
}

}  // namespace riffline::server
