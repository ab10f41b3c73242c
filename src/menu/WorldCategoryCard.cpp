#include "menu/WorldCategoryCard.h"

#include <algorithm>
#include <cmath>

#include "core/SaveData.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menu/MenuTexts.h"
#include "menu/MenuUIController.h"
#include "menu/TrackLock.h"
#include "records/Track.h"
#include "records/World.h"
#include "ui/Surfaces.h"

namespace {

std::string Completion(int done, int total) {
    return std::to_string(done) + " / " + std::to_string(total);
}

// WCAG relative luminance of a colour.
float Luminance(engine::Color c) {
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

}  // namespace

engine::Color WorldCategoryCard::RibbonTextColour(engine::Color ribbon) {
    const engine::Color dark{0.06f, 0.03f, 0.03f, 1}, light = engine::Color::White();
    const float l = Luminance(ribbon);
    const float onDark = (l + 0.05f) / (Luminance(dark) + 0.05f);
    const float onLight = (Luminance(light) + 0.05f) / (l + 0.05f);
    return onDark >= onLight ? dark : light;
}

void WorldCategoryCard::Start() {
    HideLockLayer();
}

void WorldCategoryCard::OnDestroy() {
    language_.Stop();
}

void WorldCategoryCard::FollowLanguage() {
    // From the binding on, also while the card is hidden behind another screen.
    language_.Follow([self = engine::Ref<WorldCategoryCard>(this)] {
        if (WorldCategoryCard* card = self.Get()) card->DrawName();
    });
}

void WorldCategoryCard::DrawName() {
    if (!world) return;
    if (engine::Text* t = worldCategoryText.Get()) t->text = MenuTexts::WorldName(*world);
}

int WorldCategoryCard::CompletedCount(const TrackList& tracks) {
    return static_cast<int>(std::count_if(tracks.begin(), tracks.end(), [](const auto& t) {
        return t && SaveData::Store().HasKey("stats_" + t->identifier);
    }));
}

void WorldCategoryCard::DrawWorld() {
    if (!world) return;
    if (engine::Image* b = backgroundImage.Get()) b->sprite = world->backgroundSprite;
    if (engine::Image* f = frameImage.Get(); f && f->sprite)
        f->sprite = Surfaces::WorldCard(
            world->worldId,
            {static_cast<float>(f->sprite->widthPixels), static_cast<float>(f->sprite->heightPixels)},
            frameBase, frameBorder);
    if (engine::Image* i = icon.Get()) i->sprite = world->iconSprite;
    DrawName();
    if (world->showRibbon) {
        if (engine::Image* r = ribbon.Get()) r->color = world->ribbonColor;
        if (engine::Text* r = ribbonText.Get()) {
            r->text = world->ribbonText;
            // Each world authors its ribbon's colour: the label takes whichever of near-black and white
            // reads better on it.
            r->color = RibbonTextColour(world->ribbonColor);
        }
    } else if (engine::Image* r = ribbon.Get()) {
        r->gameObject().SetActive(false);
    }
    if (TrackLock::IsFreeWorld(world.get())) HideLockLayer();
}

void WorldCategoryCard::Initialize(std::shared_ptr<const World> w, TrackList t) {
    world = std::move(w);
    tracks = std::move(t);
    DrawWorld();
    FollowLanguage();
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
    FollowLanguage();
    if (engine::Text* c = completionText.Get()) c->text = Completion(count / 2, count);
}

void WorldCategoryCard::HideLockLayer() {
    if (engine::GameObject* l = lockLayer.Get()) l->SetActive(false);
}
