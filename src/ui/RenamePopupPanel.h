// Choosing or changing the display name. SubmitRenameRequest (the confirm button) checks the entered
// name locally — 3 to 20 code points, each a letter of the Latin, Latin-1 or basic Cyrillic ranges or a
// digit, then the word filter — and only then hands it to `submitName`, the backend's rename, which the
// scene wires (this layer does not call the backend). A refusal of either kind is shown in `errorText`
// and the popup stays open for another try.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/GameEvent.h"
#include "engine/ui/InputField.h"
#include "ui/ProfanityFilter.h"
#include "ui/SimplePopupPanel.h"

class RenamePopupPanel : public SimplePopupPanel {
public:
    // The backend's answer to a rename: the name it keeps, or its numeric error code.
    using Accepted = std::function<void(const std::string& displayName)>;
    using Refused = std::function<void(int errorCode)>;
    using SubmitName = std::function<void(const std::string& name, Accepted, Refused)>;

    // Authored.
    engine::Ref<engine::Button> buttonConfirm;
    engine::Ref<engine::GameObject> inputField;  // the single-line input of the new name
    engine::Ref<engine::Text> errorText;
    engine::Ref<Quillon::SO::ProfanityFilter> profanityFilter;
    std::shared_ptr<Quillon::SO::GameEvent> successRenameEvent;  // set on the first-name template only
    SubmitName submitName;
    // Runs after a successful rename (the menu sets its top bar; sign-in goes on); may be unset.
    Accepted onRenamed;

    void Start() override;
    void OnDestroy() override;

    void SubmitRenameRequest();
    // The text as entered (the input field's, untrimmed).
    std::string EnteredText() const;
    // The local character and length rule, on code points.
    static bool IsValidName(const std::string& name);
    // The text shown for a backend refusal, or nothing for codes the popup does not explain.
    static std::optional<std::string> RefusalText(int errorCode);

private:
    void OnAccepted(const std::string& displayName);
    void OnRefused(int errorCode);
    engine::Ref<engine::GameObject> loading_;
    bool submitting_ = false;
};
