// Health and mana as pure steps. Every play starts from full health and empty mana; a miss costs
// health without a floor; every `hitsPerCharge`-th hit of a streak charges mana one step; full mana
// buys the special mode.
#pragma once

#include <cstdint>

namespace rules {

constexpr int32_t START_HEALTH = 100;
constexpr int32_t START_MANA = 0;
constexpr int32_t MANA_STEP = 20;
constexpr int32_t MANA_CHARGE_LIMIT = 100;  // charging stops once mana reaches it

// Health after one miss: `damage` less, with no lower limit.
int32_t HealthAfterMiss(int32_t health, int32_t damage);
// True when `health` counts as depleted (at or below 0).
bool IsDepleted(int32_t health);
// Mana after one charge: +20 while below 100 (so 90 becomes 110), unchanged at or above.
int32_t ManaAfterCharge(int32_t mana);
// True when the hit that brought the streak to `streak` charges mana.
bool HitChargesMana(int32_t streak, int32_t hitsPerCharge);
// True when `mana` is enough for the special mode.
bool CanActivateSpecial(int32_t mana, int32_t maxMana);

}  // namespace rules
