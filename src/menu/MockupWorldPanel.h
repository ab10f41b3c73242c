// A display-only world list: authored worlds with fixed track counts and no behaviour, for screens
// shown where the catalog and the player's data are not loaded. Builds itself when it starts.
#pragma once

#include <memory>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Template.h"

class World;
class WorldCategoryCard;

class MockupWorldPanel : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> listParent;
    engine::TemplateRef worldCategoryCardTemplate;
    bool isMobile = false;
    bool desktopUnlock = false;
    std::vector<std::shared_ptr<const World>> worlds;
    std::vector<int32_t> mockupTrackCounts;  // by the index of `worlds`

    std::vector<engine::Ref<WorldCategoryCard>> cards;

    void Start() override { Populate(); }
    void Populate();
};
