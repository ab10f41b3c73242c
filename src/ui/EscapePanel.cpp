#include "ui/EscapePanel.h"

#include "ui/QuitPrompt.h"
#include "ui/TwoChoicePopupPanel.h"

void EscapePanel::OpenAdapt() {
    if (MainPanel* settings = settingPanel.Get()) settings->Open();
}

void EscapePanel::ShowQuitPopup() {
    QuitPrompt::Toggle(twoChoicePopup);
}
