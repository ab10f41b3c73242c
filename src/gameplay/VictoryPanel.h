// The end-of-play display: the world's icon and "New Record!" or "Victory!". Transparent until Show,
// which fades it in over 2 s, holds 2 s, fades it out over 2 s and then raises victoryPanelFinishEvent
// (the conductor returns to the menu on it). Under the title it shows the score, marked when the
// result could not be submitted, and beside it the grade as a badge when the result has one.
#pragma once

#include <cstdint>
#include <memory>

#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace engine

class VictoryPanel : public engine::Component {
public:
    static constexpr float FADE_SECONDS = 2.0f;
    static constexpr float HOLD_SECONDS = 2.0f;

    // Authored.
    std::shared_ptr<Quillon::SO::GameEvent> victoryPanelFinishEvent;
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> text;
    engine::Ref<engine::Text> detail;  // the play's score, and whether it reached the backend
    // The grade as a badge beside the title: a plate with the grade's letter, hidden without a grade.
    engine::Ref<engine::Image> gradeBadge;
    engine::Ref<engine::Text> gradeText;

    void Awake() override;
    void Start() override;
    // `submitted` false marks the shown result as kept on this device only (no answer from the backend).
    // `grade` 0 to 5 (D to SS) shows on the badge; below 0 there is no grade (yet).
    void Show(bool isHighestScore, int32_t score = 0, bool submitted = true, int32_t grade = -1);
    bool IsShowing() const { return showing_; }

private:
    engine::CanvasGroup* group_ = nullptr;
    bool showing_ = false;
};
