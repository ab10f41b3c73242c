// A player's virtual-currency balances. A balance row is made on first use with the currency's initial
// balance; a recharging currency below its maximum gains one unit per period, counted from when it
// last fell below the maximum (or last gained a unit). Every change runs inside the caller's write
// transaction after the player's row is locked, so balances never go negative and never double-spend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/economy/Catalog.h"
#include "server/storage/Database.h"

namespace riffline::server::economy {

// Balances are capped here, as the protocol's clients read them as 32-bit integers.
inline constexpr std::int64_t MAX_BALANCE = 2147483647;

struct RechargeState {
    std::int64_t balance;
    std::int64_t rechargeFromMs;                // the current period began here
    std::optional<std::int64_t> nextRechargeMs; // when the next unit comes back; none at or above the maximum
};

// The state of a stored balance at `nowMs` after recharging (pure; nothing is read or written).
RechargeState Recharge(const Currency& currency, std::int64_t storedBalance, std::int64_t rechargeFromMs, std::int64_t nowMs);

struct WalletEntry {
    Currency currency;
    RechargeState state;
};

// Every currency of the title with the player's balance at `nowMs` (read only).
std::vector<WalletEntry> Balances(storage::Session& s, const std::string& playerId, std::int64_t nowMs);
// Takes `amount` from the balance; throws ApiError InsufficientFunds (changing nothing) when it is short.
void Spend(storage::Session& s, const std::string& playerId, const Currency& currency, std::int64_t amount, std::int64_t nowMs);
// Adds `amount` (negative: takes it away, never below zero: throws ApiError InsufficientFunds); returns
// the new balance, capped at MAX_BALANCE.
std::int64_t Add(storage::Session& s, const std::string& playerId, const Currency& currency, std::int64_t amount, std::int64_t nowMs);

}  // namespace riffline::server::economy
