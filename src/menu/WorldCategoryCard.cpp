#include "menu/WorldCategoryCard.h"

#include <algorithm>

#include "core/SaveData.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "records/Track.h"
#include "records/World.h"
#include "menu/MenuTexts.h"
#include "menu/MenuUIController.h"
#include "menu/TrackLock.h"

namespace {

std::string Completion(int done, int total) {
    return std::to_string(done) + " / " + std::to_string(total);
}

}  // namespace

void WorldCategoryCard::Start() {
    HideLockLayer();
}

int WorldCategoryCard::CompletedCount(const TrackList& tracks) {
    return static_cast<int>(std::count_if(tracks.begin(), tracks.end(), [](const auto& t) {
        return t && SaveData::Store().HasKey("stats_" + t->identifier);
    }));
}

void WorldCategoryCard::DrawWorld() {
    if (!world) return;
    if (engine::Image* b = backgroundImage.Get()) b->sprite = world->backgroundSprite;
    if (engine::Image* i = icon.Get()) i->sprite = world->iconSprite;
    if (engine::Text* t = worldCategoryText.Get()) t->text = MenuTexts::WorldName(*world);
    if (world->showRibbon) {
        if (engine::Image* r = ribbon.Get()) r->color = world->ribbonColor;
        if (engine::Text* r = ribbonText.Get()) r->text = world->ribbonText;
    } else if (engine::Image* r = ribbon.Get()) {
        r->gameObject().SetActive(false);
    }
    if (TrackLock::IsFreeWorld(world.get())) HideLockLayer();
}

void WorldCategoryCard::Initialize(std::shared_ptr<const World> w, TrackList t) {
    world = std::move(w);
    tracks = std::move(t);
    DrawWorld();
    if (engine::Text* c = completionText.Get())
        c->text = Completion(CompletedCount(tracks), static_cast<int>(tracks.size()));
    if (engine::Button* b = button.Get()) {
        std::shared_ptr<const World> shown = world;
        b->onClick.AddListener([shown] {
            if (MenuUIController* menu = MenuUIController::Instance()) menu->WorldToTracks(shown);
        });
    }
}

void WorldCategoryCard::InitializeMockup(std::shared_ptr<const World> w, int32_t count) {
    world = std::move(w);
    mockupTrackCount = count;
    DrawWorld();
    if (engine::Text* c = completionText.Get()) c->text = Completion(count / 2, count);
}

void WorldCategoryCard::HideLockLayer() {
    if (engine::GameObject* l = lockLayer.Get()) l->SetActive(false);
}
