// What a lane press that finds no tile in its lane's hit area does. By the genre's overstrum rule
// (authored as "overstrumBreaksStreak" in the rules, on by default) it breaks the streak, and so the
// multiplier, without counting a miss: mashing every key cannot keep a streak alive.
#pragma once

#include "core/GameRuleSetting.h"

namespace rules {

enum class EmptyPress { IGNORED, BREAKS_STREAK };

EmptyPress JudgeEmptyPress(const GameRuleSetting& rules);

}  // namespace rules
