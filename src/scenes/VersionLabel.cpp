#include "scenes/VersionLabel.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/UiKit.h"
#include "menu/VersionText.h"

namespace scenes {

void AddVersionLabel(engine::GameObject* canvas) {
    const HudElement& element = UiKit::Layout().Element("version");
    engine::Text* label = UiKit::Label("VersionText", canvas, element);
    auto& rect = dynamic_cast<engine::RectTransform&>(label->gameObject().transform());
    rect.anchorMin = rect.anchorMax = rect.pivot = {1, 0};
    label->alignment = engine::TextAlignment::Right;
    label->gameObject().AddComponent<VersionText>()->text = label;
}

}  // namespace scenes
