#include "menu/settings/ControlRebindingUI.h"

#include "engine/app/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputControlPath.h"
#include "engine/runtime/GameObject.h"
#include "menu/settings/ButtonRemapScreenController.h"
#include "menu/settings/PlayerActionSet.h"
#include "ui/Localization.h"

namespace {

engine::InputAction* ActionOf(const ControlRebindingUI& row) {
    ButtonRemapScreenController* c = row.controller.Get();
    return c ? PlayerActionSet::Lane(c->actionSet, row.lane) : nullptr;
}

std::string LaneName(int lane) {
    return Localization::GetText(WordIDs::CONTROL_LANE) + " " + std::to_string(lane + 1);
}

}  // namespace

bool ControlRebindingUI::ControlMatchesCompositeType(const std::string& controlPath,
                                                     const std::string& compositeType) {
    if (compositeType.empty()) return true;
    // Keys are buttons: neither a two-axis vector nor an axis.
    if (compositeType == "2D Vector") return controlPath.find("stick") != std::string::npos;
    if (compositeType == "1D Axis") return controlPath.find("Trigger") != std::string::npos;
    engine::Log::Error(compositeType + " is not a known composite type");
    return false;
}

void ControlRebindingUI::Start() {
    if (!m_Button) {
        if (engine::Button* b = gameObject().GetComponentInChildren<engine::Button>()) m_Button = b;
    }
    if (!m_Text && m_Button)
        if (engine::Text* t = m_Button->gameObject().GetComponentInChildren<engine::Text>()) m_Text = t;
    engine::Ref<ControlRebindingUI> self(this);
    if (engine::Button* b = m_Button.Get())
        b->onClick.AddListener([self] {
            if (ControlRebindingUI* r = self.Get()) r->StartRebinding(r->m_DefaultBindingIndex);
        });
    if (engine::InputAction* action = ActionOf(*this)) {
        const auto& bindings = action->bindings();
        for (size_t i = 0; i < bindings.size(); ++i) {
            if (bindings[i].isPartOfComposite) m_CompositeBindingIndices.push_back(static_cast<int>(i));
            if (bindings[i].isComposite && m_CompositeType.empty()) m_CompositeType = bindings[i].name;
        }
    }
    m_CompositeTexts.resize(m_CompositeButtons.size());
    for (size_t i = 0; i < m_CompositeButtons.size() && i < m_CompositeBindingIndices.size(); ++i) {
        const int index = m_CompositeBindingIndices[i];
        if (engine::Button* b = m_CompositeButtons[i].Get()) {
            b->onClick.AddListener([self, index] {
                if (ControlRebindingUI* r = self.Get()) r->StartRebinding(index);
            });
            if (!m_CompositeTexts[i])
                if (engine::Text* t = b->gameObject().GetComponentInChildren<engine::Text>())
                    m_CompositeTexts[i] = t;
        }
    }
    UpdateBindingDisplay();
}

void ControlRebindingUI::UpdateBindingDisplay() {
    engine::InputAction* action = ActionOf(*this);
    if (!action) return;
    if (engine::Text* t = m_Text.Get()) t->text = action->GetBindingDisplayString(0);
    if (engine::Button* b = m_Button.Get()) b->gameObject().SetActive(!m_IsUsingComposite);
    for (size_t i = 0; i < m_CompositeTexts.size() && i < m_CompositeBindingIndices.size(); ++i) {
        if (engine::Text* t = m_CompositeTexts[i].Get())
            t->text = action->GetBindingDisplayString(m_CompositeBindingIndices[i]);
        if (engine::Button* b = m_CompositeButtons[i].Get()) b->gameObject().SetActive(m_IsUsingComposite);
    }
}

void ControlRebindingUI::StartRebinding(int bindingIndex) {
    engine::InputAction* action = ActionOf(*this);
    if (!action || waiting()) return;  // a second press while waiting does nothing
    m_FinishedOperation.reset();
    if (engine::Button* b = m_Button.Get()) b->interactable = false;
    if (engine::Text* t = m_Text.Get()) t->text = "?";
    m_RebindOperation = action->PerformInteractiveRebinding(bindingIndex);
    engine::Ref<ControlRebindingUI> self(this);
    m_RebindOperation->WithControlsExcluding("<Mouse>/position")
        .WithControlsExcluding("<Mouse>/delta")
        .WithControlsExcluding("<Mouse>/leftButton")
        .WithCancelingThrough("<Keyboard>/escape")
        .OnMatchWaitForAnother(0.1)
        .OnApplyBinding([self](engine::RebindingOperation&, const std::string& path) {
            ControlRebindingUI* r = self.Get();
            ButtonRemapScreenController* c = r ? r->controller.Get() : nullptr;
            if (!c) return;
            const auto result = PlayerActionSet::Rebind(c->actionSet, r->lane, path);
            using Outcome = PlayerActionSet::RebindOutcome;
            if (result.outcome == Outcome::SWAPPED)
                c->ShowStatus(LaneName(r->lane) + " ⇄ " + LaneName(result.otherLane));
            else if (result.outcome == Outcome::REFUSED)
                c->ShowStatus("✕ " + engine::InputControlPath::ToHumanReadableString(path));
            else
                c->ShowStatus("");
            PlayerActionSet::SaveOverrides(c->actionSet);  // stored as it is made
        })
        .OnComplete([self](engine::RebindingOperation&) {
            if (ControlRebindingUI* r = self.Get()) r->Finish();
        })
        .OnCancel([self](engine::RebindingOperation&) {
            if (ControlRebindingUI* r = self.Get()) r->Finish();
        });
    m_RebindOperation->Start();
}

void ControlRebindingUI::Finish() {
    // This runs inside the operation's own callback: it is disposed at the next rebind or with the row.
    m_FinishedOperation = std::move(m_RebindOperation);
    if (engine::Button* b = m_Button.Get()) b->interactable = true;
    if (ButtonRemapScreenController* c = controller.Get())
        c->RefreshRows();
    else
        UpdateBindingDisplay();
}

void ControlRebindingUI::OnDisable() {
    if (m_RebindOperation) m_RebindOperation->Cancel();
}

void ControlRebindingUI::OnDestroy() {
    m_RebindOperation.reset();
    m_FinishedOperation.reset();
}
