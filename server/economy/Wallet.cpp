#include "server/economy/Wallet.h"

#include <algorithm>

#include "server/api/ApiError.h"

namespace riffline::server::economy {

RechargeState Recharge(const Currency& c, std::int64_t stored, std::int64_t from, std::int64_t now) {
    if (c.rechargeMax <= 0 || c.rechargeSeconds <= 0) return {stored, now, std::nullopt};
    if (stored >= c.rechargeMax) return {stored, now, std::nullopt};
    const std::int64_t periodMs = c.rechargeSeconds * 1000;
    const std::int64_t elapsed = std::max<std::int64_t>(0, now - from);
    const std::int64_t periods = elapsed / periodMs;
    const std::int64_t balance = std::min(c.rechargeMax, stored + periods);
    if (balance >= c.rechargeMax) return {balance, now, std::nullopt};
    const std::int64_t start = from + periods * periodMs;
    return {balance, start, start + periodMs};
}

namespace {

struct Stored {
    std::int64_t balance;
    std::int64_t from;
};

// The settled balance at `now`, creating or updating the row so that later statements see it.
Stored Settle(storage::Session& s, const std::string& playerId, const Currency& c, std::int64_t now) {
    auto rows = s.Query("SELECT balance, recharge_from FROM player_currencies WHERE player_id = $1 AND code = $2",
                        {playerId, c.code});
    if (rows.empty()) {
        // Two first uses at once collide on the key; the transaction then runs again and finds the row.
        s.Execute("INSERT INTO player_currencies (player_id, code, balance, recharge_from) VALUES ($1, $2, $3, $4)",
                  {playerId, c.code, c.initialBalance, now});
        return {c.initialBalance, now};
    }
    const RechargeState state = Recharge(c, rows[0].Int(0), rows[0].Int(1), now);
    if (state.balance != rows[0].Int(0) || state.rechargeFromMs != rows[0].Int(1)) {
        s.Execute("UPDATE player_currencies SET balance = $3, recharge_from = $4 WHERE player_id = $1 AND code = $2",
                  {playerId, c.code, state.balance, state.rechargeFromMs});
    }
    return {state.balance, state.rechargeFromMs};
}

}  // namespace

std::vector<WalletEntry> Balances(storage::Session& s, const std::string& playerId, std::int64_t now) {
    std::vector<WalletEntry> out;
    for (const Currency& c : Currencies(s)) {
        auto rows = s.Query("SELECT balance, recharge_from FROM player_currencies WHERE player_id = $1 AND code = $2",
                            {playerId, c.code});
        const std::int64_t stored = rows.empty() ? c.initialBalance : rows[0].Int(0);
        const std::int64_t from = rows.empty() ? now : rows[0].Int(1);
        out.push_back({c, Recharge(c, stored, from, now)});
    }
    return out;
}

void Spend(storage::Session& s, const std::string& playerId, const Currency& c, std::int64_t amount, std::int64_t now) {
    if (amount < 0) throw ApiError(ErrorCode::INVALID_PARAMS, "A price cannot be negative");
    const Stored current = Settle(s, playerId, c, now);
    if (current.balance < amount) {
        throw ApiError(ErrorCode::INSUFFICIENT_FUNDS, "Insufficient funds: the price is " + std::to_string(amount) + " " +
                                                          c.code + " and the balance " + std::to_string(current.balance));
    }
    if (amount == 0) return;
    // Falling below the maximum starts the recharge clock now.
    const bool startsRecharge = c.rechargeMax > 0 && current.balance >= c.rechargeMax && current.balance - amount < c.rechargeMax;
    // The condition repeats the check in the statement itself: whatever ran meanwhile, no balance goes negative.
    const std::int64_t changed =
        s.Execute("UPDATE player_currencies SET balance = balance - $3, recharge_from = $4"
                  " WHERE player_id = $1 AND code = $2 AND balance >= $3",
                  {playerId, c.code, amount, startsRecharge ? now : current.from});
    if (changed != 1) throw ApiError(ErrorCode::INSUFFICIENT_FUNDS, "Insufficient funds");
}

std::int64_t Add(storage::Session& s, const std::string& playerId, const Currency& c, std::int64_t amount, std::int64_t now) {
    if (amount < 0) {
        Spend(s, playerId, c, -amount, now);
        return Settle(s, playerId, c, now).balance;
    }
    const Stored current = Settle(s, playerId, c, now);
    const std::int64_t balance = std::min(MAX_BALANCE, current.balance + std::min(amount, MAX_BALANCE));
    // Reaching the maximum stops the recharge clock; it starts again when the balance falls below it.
    s.Execute("UPDATE player_currencies SET balance = $3, recharge_from = $4 WHERE player_id = $1 AND code = $2",
              {playerId, c.code, balance, c.rechargeMax > 0 && balance >= c.rechargeMax ? now : current.from});
    return balance;
}

}  // namespace riffline::server::economy
