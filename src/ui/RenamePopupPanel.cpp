#include "ui/RenamePopupPanel.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include "engine/app/Log.h"
#include "engine/runtime/GameObject.h"
#include "ui/LoadingPopupPanel.h"
#include "ui/Localization.h"
#include "ui/PopupSpawner.h"

void RenamePopupPanel::Start() {
    SimplePopupPanel::Start();
    engine::Ref<RenamePopupPanel> self(this);
    if (engine::Button* b = buttonConfirm.Get())
        b->onClick.AddListener([self] {
            if (RenamePopupPanel* p = self.Get()) p->SubmitRenameRequest();
        });
    if (engine::GameObject* field = inputField.Get())
        if (auto* input = field->GetComponent<engine::InputField>())
            input->onSubmit.AddListener([self](const std::string&) {
                if (RenamePopupPanel* p = self.Get()) p->SubmitRenameRequest();
            });
}

void RenamePopupPanel::OnDestroy() {
    SimplePopupPanel::OnDestroy();
    if (engine::Button* b = buttonConfirm.Get()) b->onClick.RemoveAllListeners();
}

std::string RenamePopupPanel::EnteredText() const {
    engine::GameObject* field = inputField.Get();
    auto* input = field ? field->GetComponent<engine::InputField>() : nullptr;
    return input ? input->text() : std::string();
}

bool RenamePopupPanel::IsValidName(const std::string& name) {
    // ICU counts code points and knows the ranges; std::regex on UTF-8 would count bytes.
    static const icu::UnicodeString rule =
        icu::UnicodeString::fromUTF8("^([A-Za-zÀ-ÿ0-9äöüßÄÖÜẞЁёА-я]){3,20}$");
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse{};
    static const std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(rule, 0, parse, status));
    if (!pattern) return false;
    status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(text, status));
    return U_SUCCESS(status) && matcher->matches(status) && U_SUCCESS(status);
}

std::optional<std::string> RenamePopupPanel::RefusalText(int errorCode) {
    std::optional<WordIDs> id;
    if (errorCode == 1001 || errorCode == 1193) id = WordIDs::ERROR;
    if (errorCode == 1058) id = WordIDs::TOOLTIP_RENAME_NOT_AVAILABLE;
    if (errorCode == 1234) id = WordIDs::TOOLTIP_RENAME_INVALID_WORDS;
    if (!id) return std::nullopt;
    return Localization::GetText(*id) + " (" + std::to_string(errorCode) + ")";
}

void RenamePopupPanel::SubmitRenameRequest() {
    if (submitting_ || isClosing()) return;
    const std::string name = EnteredText();
    engine::Text* error = errorText.Get();
    if (!IsValidName(name)) {
        if (error) error->text = Localization::GetText(WordIDs::TOOLTIP_RENAME_INVALID_NAME);
        engine::Log::Info("The name is refused: " +
                          Localization::GetText(WordIDs::TOOLTIP_RENAME_INVALID_NAME));
        return;
    }
    Quillon::SO::ProfanityFilter* filter = profanityFilter.Get();
    if (filter && !filter->ValidateString(name)) {
        if (error) error->text = Localization::GetText(WordIDs::TOOLTIP_RENAME_INVALID_WORDS);
        engine::Log::Info("The name is refused: " +
                          Localization::GetText(WordIDs::TOOLTIP_RENAME_INVALID_WORDS));
        return;
    }
    if (!submitName) {
        engine::Log::Error("RenamePopupPanel: nothing to submit the name to");
        return;
    }
    submitting_ = true;
    if (PopupSpawner* spawner = PopupSpawner::Instance())
        if (LoadingPopupPanel* loading = spawner->SpawnMiniLoadingPopup()) loading_ = &loading->gameObject();
    engine::Ref<RenamePopupPanel> self(this);
    submitName(
        name,
        [self](const std::string& displayName) {
            if (RenamePopupPanel* p = self.Get()) p->OnAccepted(displayName);
        },
        [self](int code) {
            if (RenamePopupPanel* p = self.Get()) p->OnRefused(code);
        });
}

void RenamePopupPanel::OnAccepted(const std::string& displayName) {
    submitting_ = false;
    if (engine::GameObject* l = loading_.Get())
        if (auto* popup = l->GetComponent<LoadingPopupPanel>()) popup->Close();
    engine::Log::Info("The player's display name is now: " + displayName);
    Close();
    if (successRenameEvent) {
        successRenameEvent->Raise();
    } else if (PopupSpawner* spawner = PopupSpawner::Instance()) {
        SimplePopupPanel* done = spawner->SpawnSimplePopup();
        if (engine::Text* t = done->contentText.Get())
            t->text = Localization::GetText(WordIDs::TOOLTIP_RENAME_SUCCESS);
    }
    if (onRenamed) onRenamed(displayName);
}

void RenamePopupPanel::OnRefused(int errorCode) {
    submitting_ = false;
    if (engine::GameObject* l = loading_.Get())
        if (auto* popup = l->GetComponent<LoadingPopupPanel>()) popup->Close();
    engine::Log::Error("PlayFab Error: UpdateUserTitleDisplayName (" + std::to_string(errorCode) + ")");
    if (auto text = RefusalText(errorCode))
        if (engine::Text* error = errorText.Get()) error->text = *text;
}
