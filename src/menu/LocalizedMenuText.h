// A fixed label of the menu whose text is in the menu's own table (MenuTexts) rather than the shared one:
// it shows the text of `key` in the current language when it starts and again whenever the language
// changes, shown or hidden.
//   LocalizedMenuText::Attach(UiKit::Label("Heading", window, style), "WORLDS");
#pragma once

#include <string>
#include <string_view>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Text.h"
#include "ui/LanguageFollower.h"
#include "ui/ILocalizationComponent.h"

namespace engine {
class Button;
}

class LocalizedMenuText : public engine::Component, public ILocalizationComponent {
public:
    // Authored.
    std::string key;
    engine::Ref<engine::Text> label;  // none: the Text on this object

    // Makes `text` show `key` now and follow the language; returns `text`.
    static engine::Text* Attach(engine::Text* text, std::string_view key);
    // The same for the caption of a button (the Text on its child "Label"); returns `button`.
    static engine::Button* AttachToButton(engine::Button* button, std::string_view key);

    void Start() override;
    void OnDestroy() override;
    // Fetches the text of `key` again, in the current language.
    void Refresh() override;

private:
    void Listen();
    LanguageFollower language_;
};
