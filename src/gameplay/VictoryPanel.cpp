#include "gameplay/VictoryPanel.h"

#include <string>

#include "core/GameManager.h"
#include "engine/runtime/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "records/Track.h"
#include "ui/Localization.h"

void VictoryPanel::Awake() {
    group_ = GetComponent<engine::CanvasGroup>();
    if (group_) group_->alpha = 0;
}

void VictoryPanel::Start() {
    GameManager* shell = GameManager::Instance();
    if (!shell || !shell->selectedTrack || !shell->selectedTrack->world) return;
    if (engine::Image* i = icon.Get()) i->sprite = shell->selectedTrack->world->iconSprite;
}

void VictoryPanel::Show(bool isHighestScore, int32_t score, bool submitted) {
    if (engine::Text* t = text.Get())
        t->text = Localization::GetText(isHighestScore ? WordIDs::GAME_NEW_RECORD : WordIDs::GAME_VICTORY);
    if (engine::Text* d = detail.Get()) {
        d->text = std::to_string(score);
        if (!submitted) d->text += " \u00b7 " + Localization::GetText(WordIDs::GAME_RESULT_NOT_SUBMITTED);
    }
    showing_ = true;
    engine::Ref<VictoryPanel> self(this);
    engine::tween::CreateSequence(this)
        .Append(engine::tween::Fade(group_, 1.0f, FADE_SECONDS))
        .AppendInterval(HOLD_SECONDS)
        .Append(engine::tween::Fade(group_, 0.0f, FADE_SECONDS))
        .OnComplete([self] {
            VictoryPanel* panel = self.Get();
            if (!panel) return;
            panel->showing_ = false;
            if (panel->victoryPanelFinishEvent) panel->victoryPanelFinishEvent->Raise();
        });
}
