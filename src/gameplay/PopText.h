// Base of the play's texts that pop when they change (streak, multiplier, precision comment): finds
// its label and rectangle on its own object, and runs the pop on the rectangle's scale.
#pragma once

#include "engine/runtime/Component.h"
#include "gameplay/PopAnimation.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class PopText : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;

    bool IsPopping() const { return pop_.IsRunning(); }

protected:
    // Starts a new pop from the current scale; a pop already running is replaced.
    void Pop();

    engine::Text* text_ = nullptr;
    engine::RectTransform* rect_ = nullptr;

private:
    PopAnimation pop_;
};
