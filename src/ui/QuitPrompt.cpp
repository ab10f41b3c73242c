#include "ui/QuitPrompt.h"

#include "engine/app/Application.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/TwoChoicePopupPanel.h"

void QuitPrompt::Toggle(engine::Ref<TwoChoicePopupPanel>& popup) {
    if (TwoChoicePopupPanel* open = popup.Get()) {
        open->Close();
        return;
    }
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    TwoChoicePopupPanel* prompt = spawner->SpawnTwoChoicePopup();
    popup = prompt;
    if (engine::Text* title = prompt->titleText.Get()) title->text = Localization::GetText(WordIDs::QUIT);
    if (engine::Text* content = prompt->contentText.Get())
        content->text = Localization::GetText(WordIDs::TOOLTIP_QUIT);
    if (engine::Button* yes = prompt->buttonYes.Get())
        yes->onClick.AddListener([] { engine::Application::Quit(); });
    engine::Ref<TwoChoicePopupPanel> self(prompt);
    if (engine::Button* no = prompt->buttonNo.Get())
        no->onClick.AddListener([self] {
            if (TwoChoicePopupPanel* p = self.Get()) p->Close();
        });
}
