#include "ui/EscapeQuit.h"

#include "engine/app/Application.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"
#include "ui/QuitPrompt.h"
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
    QuitPrompt::Toggle(twoChoicePopup);
}
