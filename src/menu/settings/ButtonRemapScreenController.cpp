#include "menu/settings/ButtonRemapScreenController.h"

#include "engine/runtime/GameObject.h"
#include "menu/settings/ControlRebindingUI.h"
#include "menu/settings/PlayerActionSet.h"

void ButtonRemapScreenController::Awake() {
    playerActionMap = &PlayerActionSet::Build(actionSet);
    engine::Ref<ButtonRemapScreenController> self(this);
    if (engine::Button* ok = okButton.Get())
        ok->onClick.AddListener([self] {
            if (auto* c = self.Get()) c->Confirm();
        });
    if (engine::Button* reset = resetButton.Get())
        reset->onClick.AddListener([self] {
            if (auto* c = self.Get()) c->ResetToDefaults();
        });
}

void ButtonRemapScreenController::OnEnable() {
    // The rows show what is stored now: another screen or a previous visit may have changed it.
    PlayerActionSet::LoadSavedOverrides(actionSet);
    if (playerActionMap) playerActionMap->Disable();
    ShowStatus("");
    RefreshRows();
}

void ButtonRemapScreenController::OnDisable() {
    // Closed without OK (Escape, the scene ending): nothing rebound is lost and the map plays again.
    Store();
}

void ButtonRemapScreenController::Confirm() {
    Store();
}

void ButtonRemapScreenController::Store() {
    if (playerActionMap) playerActionMap->Enable();
    PlayerActionSet::SaveOverrides(actionSet);
}

void ButtonRemapScreenController::ResetToDefaults() {
    PlayerActionSet::ResetToDefaults(actionSet);
    RefreshRows();
    ShowStatus("↺");
}

void ButtonRemapScreenController::ShowStatus(const std::string& text) {
    if (engine::Text* t = statusText.Get()) t->text = text;
}

void ButtonRemapScreenController::RefreshRows() {
    for (auto& row : rows)
        if (ControlRebindingUI* r = row.Get()) r->UpdateBindingDisplay();
}
