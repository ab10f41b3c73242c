#include "ui/ServiceUnreachablePopup.h"

#include <utility>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "ui/Localization.h"
#include "ui/LocalizedText.h"
#include "ui/PopupSpawner.h"
#include "ui/TwoChoicePopupPanel.h"

void ServiceUnreachablePopup::SetCaption(engine::Button* button, WordIDs word) {
    engine::GameObject* label = button->gameObject().FindChild("Label");
    if (!label) return;
    if (auto* localized = label->GetComponent<LocalizedText>()) {
        localized->wordId = word;
        localized->Refresh();
    } else if (auto* text = label->GetComponent<engine::Text>()) {
        text->text = Localization::GetText(word);
    }
}

TwoChoicePopupPanel* ServiceUnreachablePopup::Show(std::function<void()> retry,
                                                   std::function<void()> playOffline) {
    PopupSpawner* spawner = PopupSpawner::Instance();
    if (!spawner) return nullptr;
    TwoChoicePopupPanel* popup = spawner->SpawnTwoChoicePopup();
    if (engine::Text* t = popup->titleText.Get()) t->text = Localization::GetText(WordIDs::ERROR);
    if (engine::Text* t = popup->contentText.Get())
        t->text = Localization::GetText(WordIDs::TOOLTIP_SERVICE_UNREACHABLE);
    engine::Ref<TwoChoicePopupPanel> ref(popup);
    // Closes the popup before the choice runs, so what the choice opens is not hidden behind it.
    auto closeThen = [ref](const std::function<void()>& choice) {
        return [ref, choice] {
            if (TwoChoicePopupPanel* p = ref.Get(); p && !p->isClosing()) p->Close();
            if (choice) choice();
        };
    };
    if (engine::Button* yes = popup->buttonYes.Get()) {
        SetCaption(yes, WordIDs::RETRY);
        yes->onClick.AddListener(closeThen(retry));
    }
    if (engine::Button* no = popup->buttonNo.Get()) {
        no->gameObject().SetActive(static_cast<bool>(playOffline));
        SetCaption(no, WordIDs::PLAY_OFFLINE);
        no->onClick.AddListener(closeThen(playOffline));
    }
    return popup;
}
