#include "gameplay/rules/PressRule.h"

namespace rules {

EmptyPress JudgeEmptyPress(const GameRuleSetting& rules) {
    return rules.overstrumBreaksStreak ? EmptyPress::BREAKS_STREAK : EmptyPress::IGNORED;
}

}  // namespace rules
