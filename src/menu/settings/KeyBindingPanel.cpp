#include "menu/settings/KeyBindingPanel.h"

#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/ui/Text.h"
#include "ui/Localization.h"

std::string KeyBindingPanel::LaneLabel(int index) {
    return Localization::GetText(WordIDs::CONTROL_LANE) + " " + std::to_string(index + 1);
}

void KeyBindingPanel::Start() {
    DrawLabels();
    language_.Follow([self = engine::Ref<KeyBindingPanel>(this)] {
        if (KeyBindingPanel* p = self.Get()) p->DrawLabels();
    });
}

void KeyBindingPanel::OnDestroy() {
    language_.Stop();
}

void KeyBindingPanel::DrawLabels() {
    for (size_t i = 0; i < lanes.size(); ++i)
        if (engine::GameObject* row = lanes[i].Get())
            if (engine::Text* label = row->GetComponentInChildren<engine::Text>())
                label->text = LaneLabel(static_cast<int>(i));
}
