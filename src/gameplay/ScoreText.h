// The score counter of the play. UpdateScore (bound to updateScoreEvent) counts the shown value up to
// the shared score over one second (eased out-quad, from whatever is shown at the moment); every frame
// the label shows the counted value cut to an integer.
#pragma once

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"

namespace engine {
class Text;
}

class ScoreText : public engine::Component {
public:
    static constexpr float COUNT_SECONDS = 1.0f;

    // Authored.
    Quillon::SO::FloatReference score;

    // Run time: the value shown, counting toward the score.
    float tweenScore = 0;

    void UpdateScore();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    engine::Text* text_ = nullptr;
    float countFrom_ = 0;
    float countTo_ = 0;
    double countStart_ = 0;
    bool counting_ = false;
};
