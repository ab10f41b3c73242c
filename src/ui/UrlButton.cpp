/*
 * Opens the address on a click; it is read at that moment, so changes made after Start count.
 */
#include "ui/UrlButton.h"

#include "engine/app/Application.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"

namespace Quillon::UI {

void UrlButton::Start() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    engine::Ref<UrlButton> self(this);
    button->onClick.AddListener([self] {
        if (UrlButton* b = self.Get()) engine::Application::OpenURL(b->urlString);
    });
}

}  // namespace Quillon::UI
