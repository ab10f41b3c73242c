#include "gameplay/rules/Judgement.h"

namespace rules {

Judgement JudgeOffset(float precisionOffset, const GameRuleSetting& limits) {
    if (precisionOffset <= limits.perfectLimit) return Judgement::PERFECT;
    if (precisionOffset <= limits.goodLimit) return Judgement::GOOD;
    return Judgement::FAIR;
}

}  // namespace rules
