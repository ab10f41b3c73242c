// The world list: one card per visible world, in the worlds' order, built once per opening of the menu
// after the catalog's records have arrived. A world whose tracks are the player's own ("my_tracks")
// gets its card like any other.
#pragma once

#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"
#include "ui/MainPanel.h"

class AssetLoader;
class WorldCategoryCard;

class WorldPanel : public MainPanel {
public:
    // Authored.
    engine::Ref<AssetLoader> assetLoader;
    engine::Ref<engine::GameObject> listParent;
    engine::TemplateRef worldCategoryCardTemplate;

    std::vector<engine::Ref<WorldCategoryCard>> worldCategoryCards;

    void Populate();
    // Opens the list with the keyboard selection on the first card, so the arrows start from there.
    void Open() override;
    // Gives the keyboard selection back to the first card when nothing holds it (the doors were still
    // shut when the list opened, or a popup that had it closed).
    void Update() override;

private:
    void SelectFirstCard();
};
