#include "gameplay/ScoreText.h"

#include <cmath>

#include "engine/time/Time.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Text.h"
#include "gameplay/DisplayText.h"

void ScoreText::Awake() { text_ = GetComponent<engine::Text>(); }

void ScoreText::Start() {
    if (text_) DisplayText::SetInt(*text_, static_cast<int64_t>(tweenScore));
}

void ScoreText::UpdateScore() {
    countFrom_ = tweenScore;
    countTo_ = score.value();
    countStart_ = engine::Time::timeAsDouble();
    counting_ = true;
}

void ScoreText::LateUpdate() {
    if (counting_) {
        // The count starts in the frame after the call, as a tween on the frame clock would.
        const float t = static_cast<float>(engine::Time::timeAsDouble() - countStart_) / COUNT_SECONDS;
        if (t >= 1) {
            tweenScore = countTo_;
            counting_ = false;
        } else if (t > 0) {
            tweenScore = engine::Lerp(countFrom_, countTo_, engine::tween::Evaluate(engine::tween::Ease::OutQuad, t));
        }
    }
    // Cut toward zero; a label is rewritten only when the shown integer changes.
    if (text_) DisplayText::SetInt(*text_, static_cast<int64_t>(std::trunc(static_cast<double>(tweenScore))));
}
