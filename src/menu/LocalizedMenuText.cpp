#include "menu/LocalizedMenuText.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "menu/MenuTexts.h"

engine::Text* LocalizedMenuText::Attach(engine::Text* text, std::string_view key) {
    if (!text) return text;
    auto* follower = text->gameObject().AddComponent<LocalizedMenuText>();
    follower->key = std::string(key);
    follower->label = text;
    follower->Refresh();
    follower->Listen();  // a label built hidden follows before it first shows
    return text;
}

engine::Button* LocalizedMenuText::AttachToButton(engine::Button* button, std::string_view key) {
    engine::GameObject* caption = button ? button->gameObject().FindChild("Label") : nullptr;
    if (caption) Attach(caption->GetComponent<engine::Text>(), key);
    return button;
}

void LocalizedMenuText::Start() {
    Refresh();
    Listen();
}

void LocalizedMenuText::Listen() {
    language_.Follow([self = engine::Ref<LocalizedMenuText>(this)] {
        if (LocalizedMenuText* text = self.Get()) text->Refresh();
    });
}

void LocalizedMenuText::OnDestroy() {
    language_.Stop();
}

void LocalizedMenuText::Refresh() {
    if (engine::Text* target = label ? label.Get() : GetComponent<engine::Text>())
        target->text = MenuTexts::Get(key);
}
