// One card of the world list: the world's art, localized name, "completed / total" and its ribbon.
// Pressing it opens the world's track list. A display-only card shows a fixed count and does nothing.
// The name follows a change of language.
#pragma once

#include <memory>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "ui/LanguageFollower.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class Track;
class World;

class WorldCategoryCard : public engine::Component {
public:
    using TrackList = std::vector<std::shared_ptr<const Track>>;

    // Authored.
    engine::Ref<engine::Image> backgroundImage, icon;
    // The card's framed plate, painted with the world's texture and accent once the world is known.
    engine::Ref<engine::Image> frameImage;
    engine::Color frameBase{0.12f, 0.1f, 0.14f, 1};
    int frameBorder = 4;
    engine::Ref<engine::Text> worldCategoryText, completionText;
    engine::Ref<engine::GameObject> lockLayer;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> ribbon;
    engine::Ref<engine::Text> ribbonText;

    std::shared_ptr<const World> world;
    TrackList tracks;
    int32_t mockupTrackCount = 0;

    // The ribbon label's colour for a ribbon colour: near-black or white, whichever contrasts more.
    static engine::Color RibbonTextColour(engine::Color ribbon);
    void Start() override;
    void OnDestroy() override;
    void Initialize(std::shared_ptr<const World> world, TrackList tracks);
    void InitializeMockup(std::shared_ptr<const World> world, int32_t mockupTrackCount);
    void HideLockLayer();

    // The tracks of `tracks` that have a stored best result.
    static int CompletedCount(const TrackList& tracks);

private:
    void DrawWorld();
    void DrawName();
    void FollowLanguage();
    LanguageFollower language_;
};
