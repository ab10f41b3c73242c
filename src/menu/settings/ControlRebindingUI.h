// One row of the key-binding screen: the lane's current key on its button; pressing the button waits
// for the next key and binds it to the lane. Two lanes never share a key: taking another lane's key
// swaps the two, and a key a lane cannot have (the pause's, special mode's, a mouse button) is refused;
// the screen says which. Escape gives up the wait. The row also serves actions bound through a
// composite (one button per part), whose type must be "2D Vector" or "1D Axis".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/input/RebindingOperation.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

class ButtonRemapScreenController;

class ControlRebindingUI : public engine::Component {
public:
    engine::Ref<engine::Button> m_Button;
    engine::Ref<engine::Text> m_Text;
    engine::Ref<ButtonRemapScreenController> controller;  // holds the action set
    int lane = 0;                                         // the action "Player/Lane<lane>"
    int m_DefaultBindingIndex = 0;
    std::vector<engine::Ref<engine::Button>> m_CompositeButtons;
    std::vector<engine::Ref<engine::Text>> m_CompositeTexts;

    // Run time.
    std::vector<int> m_CompositeBindingIndices;
    std::string m_CompositeType;
    bool m_IsUsingComposite = false;

    void Start() override;
    void OnDestroy() override;
    void OnDisable() override;

    void StartRebinding(int bindingIndex);
    void UpdateBindingDisplay();
    bool waiting() const { return m_RebindOperation != nullptr; }

    // Whether a control (its path) suits a composite type; an unknown type is logged and matches nothing.
    static bool ControlMatchesCompositeType(const std::string& controlPath, const std::string& compositeType);

private:
    void Finish();
    std::unique_ptr<engine::RebindingOperation> m_RebindOperation, m_FinishedOperation;
};
