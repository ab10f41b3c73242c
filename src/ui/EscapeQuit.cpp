#include "ui/EscapeQuit.h"

#include "engine/app/Application.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/runtime/GameObject.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/TwoChoicePopupPanel.h"

void EscapeQuit::Update() {
    if (!engine::InputSystem::Get().GetKeyDown(engine::Key::ESCAPE)) return;
    // An open dropdown list took this Escape.
    if (engine::EventSystem::Get().backHandledThisFrame()) return;
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) {
        engine::Application::Quit();
        return;
    }
    PopupPanel* top = spawner->Topmost();
    if (top && !dynamic_cast<LoadingPopupPanel*>(top)) {
        top->Close();
        return;
    }
    ShowQuitPopup();
}

void EscapeQuit::ShowQuitPopup() {
    if (TwoChoicePopupPanel* open = twoChoicePopup.Get()) {
        open->Close();
        return;
    }
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return;
    TwoChoicePopupPanel* popup = spawner->SpawnTwoChoicePopup();
    twoChoicePopup = popup;
    if (engine::Text* title = popup->titleText.Get()) title->text = Localization::GetText(WordIDs::QUIT);
    if (engine::Text* content = popup->contentText.Get())
        content->text = Localization::GetText(WordIDs::TOOLTIP_QUIT);
    if (engine::Button* yes = popup->buttonYes.Get())
        yes->onClick.AddListener([] { engine::Application::Quit(); });
    engine::Ref<TwoChoicePopupPanel> self(popup);
    if (engine::Button* no = popup->buttonNo.Get())
        no->onClick.AddListener([self] {
            if (TwoChoicePopupPanel* p = self.Get()) p->Close();
        });
}
