// The key-binding screen's controller: it holds the player action set the rows rebind (built like every
// play's, with the saved overrides), keeps its "Player" map disabled while the screen is open so that
// keys pressed while rebinding play nothing, and stores the overrides and enables the map again however
// the screen closes (OK, Escape, leaving the scene). "Reset to defaults" puts every lane's key back.
#pragma once

#include <string>
#include <vector>

#include "engine/input/InputActionAsset.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class ControlRebindingUI;

class ButtonRemapScreenController : public engine::Component {
public:
    engine::Ref<engine::Button> okButton, resetButton;
    engine::Ref<engine::Text> statusText;  // says what the last rebind did
    std::vector<engine::Ref<ControlRebindingUI>> rows;
    engine::InputActionAsset actionSet;
    engine::InputActionMap* playerActionMap = nullptr;  // run time

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // OK: stores the overrides and enables the map again.
    void Confirm();
    void ResetToDefaults();
    // Shown by the rows after each rebind ("Lane 1 ⇄ Lane 2", "✕ Esc").
    void ShowStatus(const std::string& text);
    // Every row shows its lane's key again (after a swap or a reset).
    void RefreshRows();

private:
    void Store();
};
