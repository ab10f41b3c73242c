#include "ui/SimpleQuit.h"

#include "engine/runtime/GameObject.h"
#include "ui/QuitPrompt.h"
#include "ui/TwoChoicePopupPanel.h"

void SimpleQuit::Start() {
    HideButton();
}

void SimpleQuit::HideButton() {
    if (engine::Button* b = quitButton.Get()) b->gameObject().SetActive(false);
}

void SimpleQuit::ShowQuitPopup() {
    QuitPrompt::Toggle(twoChoicePopup);
}
