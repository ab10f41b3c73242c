#include "menu/settings/KeyboardPanel.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

void KeyboardPanel::Open() {
    opener_.Remember();
    MainPanel::Open();
    // Opened with the pointer, nothing is drawn selected until an arrow is pressed.
    engine::EventSystem& events = engine::EventSystem::Get();
    if (engine::Selectable* first = firstControl.Get(); first && events.showSelection())
        events.SetSelected(first, true);
}

void KeyboardPanel::Close() {
    if (closeSFX.sfxToPlay) closeSFX.PlaySFX();
    engine::Ref<KeyboardPanel> self(this);
    AnimationOut([self] {
        KeyboardPanel* panel = self.Get();
        if (!panel) return;
        if (engine::GameObject* w = panel->Window()) w->SetActive(false);
        panel->opener_.Restore();
    });
}
