#include "menu/WorldPanel.h"

#include "content/AssetLoader.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "records/World.h"
#include "menu/WorldCategoryCard.h"

void WorldPanel::Populate() {
    AssetLoader* loader = assetLoader.Get();
    if (!loader || !worldCategoryCardTemplate) return;
    const auto worlds = loader->LoadedWorlds();
    if (!worlds) return;
    for (const auto& world : *worlds) {
        engine::GameObject* card = engine::Instantiate(*worldCategoryCardTemplate, listParent.Get());
        card->SetName(world->worldDisplayName + " Card");
        auto* component = card->GetComponent<WorldCategoryCard>();
        if (!component) continue;
        // No track loaded at all answers nothing: the card then counts 0 / 0.
        component->Initialize(
            world, loader->GetTracksWithCategory(world->worldId).value_or(WorldCategoryCard::TrackList{}));
        worldCategoryCards.emplace_back(component);
    }
}

void WorldPanel::SelectFirstCard() {
    engine::EventSystem& events = engine::EventSystem::Get();
    for (const auto& card : worldCategoryCards)
        if (WorldCategoryCard* c = card.Get(); c && c->button) {
            if (events.IsReachable(c->button.Get())) events.SetSelected(c->button.Get());
            return;
        }
}

void WorldPanel::Open() {
    MainPanel::Open();
    SelectFirstCard();
}

void WorldPanel::Update() {
    engine::GameObject* w = Window();
    if (w && w->activeInHierarchy() && !engine::EventSystem::Get().selected()) SelectFirstCard();
}
