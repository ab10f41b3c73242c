// How a hit is classified from its precision offset (world units between the tile's centre and the tap
// line at the instant of the press). Pure: the components call it, the tests tabulate it.
#pragma once

#include "core/GameRuleSetting.h"

namespace rules {

enum class Judgement { PERFECT, GOOD, FAIR };

// Perfect up to and on `perfectLimit`, good up to and on `goodLimit`, fair beyond.
Judgement JudgeOffset(float precisionOffset, const GameRuleSetting& limits);

}  // namespace rules
