#include "ui/EscapeQuit.h"

#include <vector>

#include "engine/app/Application.h"
#include "engine/input/InputSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/MainPanel.h"
#include "ui/PopupSpawner.h"
#include "ui/QuitPrompt.h"
#include "ui/TwoChoicePopupPanel.h"

namespace {
std::vector<engine::Ref<MainPanel>>& Closable() {
    static std::vector<engine::Ref<MainPanel>> panels;
    return panels;
}

// The newest registered screen whose window is open, or null (forgetting those destroyed).
MainPanel* OpenClosable() {
    auto& panels = Closable();
    std::erase_if(panels, [](const engine::Ref<MainPanel>& p) { return !p; });
    for (auto it = panels.rbegin(); it != panels.rend(); ++it)
        if (engine::GameObject* w = (*it)->Window(); w && w->activeInHierarchy()) return it->Get();
    return nullptr;
}
}  // namespace

void EscapeQuit::CloseOnEscape(MainPanel* panel) {
    Closable().push_back(panel);
}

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
    if (!top)
        if (MainPanel* screen = OpenClosable()) {
            screen->Close();
            return;
        }
    ShowQuitPopup();
}

void EscapeQuit::ShowQuitPopup() {
    QuitPrompt::Toggle(twoChoicePopup);
}
