// One entry of the track list: art, title, artist, level, difficulty stars, the best grade, a lock for a
// paid track not yet unlocked, and a mark for the player's own tracks. Its background is tinted while
// it is the selected entry.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class Track;

class TrackListItem : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> titleText, artistText, gradeText, difficultyText, levelText;
    engine::Ref<engine::Image> artworkImage, gradeImage, lockImage;
    engine::Ref<engine::GameObject> ownTrackMark;  // shown for the player's own tracks
    engine::Ref<engine::Image> background;         // the entry's own background
    std::vector<engine::SpriteRef> gradeSprites;   // by grade number
    engine::Color selectedColor{1, 0.8f, 0.4f, 1};
    engine::Color unselectedColor = engine::Color::White();  // white keeps a pictured background as drawn

    int32_t index = 0;
    std::shared_ptr<const Track> track;

    void InitializeButton(std::shared_ptr<const Track> track);
    void MakeSelect();
    void Unselect();
    bool isSelected() const { return selected_; }

    // The difficulty as stars: "t " `difficulty` times (the list's font draws the letter as a star).
    static std::string DifficultyStars(int32_t difficulty);

private:
    bool selected_ = false;
};
