// Shows the keys under the lanes (the lane keys and the special key) while the player needs them: before
// and during the first seconds of every play, and whenever the play is paused.
#pragma once

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
}

class KeyHints : public engine::Component {
public:
    // Authored.
    std::vector<engine::Ref<engine::GameObject>> labels;
    float shownSeconds = 5;  // after the play starts

    void Update() override;

private:
    double startedAt_ = -1;  // game time at which the play was first seen running
};
