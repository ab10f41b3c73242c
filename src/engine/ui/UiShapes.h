// The plain interface pieces the engine's own screens (the development store's sheet, the rewarded
// video) build from: an object with a rect transform, a filled rectangle, a label. The game's screens
// use the richer kits of the game's kit layer.
#pragma once

#include <string>

#include "engine/runtime/Math.h"

namespace engine {

class GameObject;
class Image;
class Text;

struct UiShapes {
    // A child of `parent` with a rect transform at `pos` (anchored position) and `size`.
    static GameObject* Rect(const char* name, GameObject* parent, Vector2 pos, Vector2 size);
    // A filled rectangle; it takes pointer hits only when `blocks`.
    static Image* Fill(const char* name, GameObject* parent, Vector2 pos, Vector2 size, Color color,
                       bool blocks = false);
    // A label that takes no pointer hits.
    static Text* Label(const char* name, GameObject* parent, Vector2 pos, Vector2 size, float fontSize,
                       Color color, std::string text);
};

}  // namespace engine
