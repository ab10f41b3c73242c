#include "menu/MockupWorldPanel.h"

#include "engine/runtime/GameObject.h"
#include "records/World.h"
#include "menu/WorldCategoryCard.h"

void MockupWorldPanel::Populate() {
    if (!worldCategoryCardTemplate) return;
    for (size_t i = 0; i < worlds.size(); ++i) {
        engine::GameObject* card = engine::Instantiate(*worldCategoryCardTemplate, listParent.Get());
        card->SetName(worlds[i]->worldDisplayName + " Card");
        auto* component = card->GetComponent<WorldCategoryCard>();
        if (!component) continue;
        // A count list shorter than the worlds is an authoring slip; such a card shows 0 / 0.
        component->InitializeMockup(worlds[i], i < mockupTrackCounts.size() ? mockupTrackCounts[i] : 0);
        if (isMobile || desktopUnlock) component->HideLockLayer();
        cards.emplace_back(component);
    }
}
