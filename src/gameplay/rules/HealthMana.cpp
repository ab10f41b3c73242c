#include "gameplay/rules/HealthMana.h"

namespace rules {

int32_t HealthAfterMiss(int32_t health, int32_t damage) {
    return health - damage;
}

bool IsDepleted(int32_t health) {
    return health <= 0;
}

int32_t ManaAfterCharge(int32_t mana) {
    return mana < MANA_CHARGE_LIMIT ? mana + MANA_STEP : mana;
}

bool HitChargesMana(int32_t streak, int32_t hitsPerCharge) {
    return hitsPerCharge > 0 && streak > 0 && streak % hitsPerCharge == 0;
}

bool CanActivateSpecial(int32_t mana, int32_t maxMana) {
    return mana >= maxMana;
}

}  // namespace rules
