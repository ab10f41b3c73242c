// Building blocks for screens with the engine's larger controls: a scroll list (viewport that clips,
// content laid out by a vertical layout group, a scroll bar), its rows, a single-line text field and a
// dropdown. Positions and sizes are interface units of the reference canvas, like UiKit's.
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Math.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class ScrollRect;
class Scrollbar;
}  // namespace engine

namespace scenes {

struct ControlKit {
    struct List {
        engine::ScrollRect* scroll = nullptr;
        engine::GameObject* content = nullptr;
        engine::Scrollbar* scrollbar = nullptr;
    };
    // A vertical scroll list at `pos` of `size`, rows `spacing` apart, with a scroll bar on its right.
    static List ScrollList(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                           engine::Vector2 size, float spacing = 8);
    // A row of `height` at the end of a list's content: a button with a left-aligned label.
    static engine::Button* ListRow(engine::GameObject* content, const std::string& text, float height = 72);
    // A text field with a placeholder.
    static engine::InputField* TextField(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                         engine::Vector2 size, const std::string& placeholder);
    // A dropdown with its list (at most `listHeight` tall) and the given options.
    static engine::Dropdown* Dropdown(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                      engine::Vector2 size, const std::vector<std::string>& options,
                                      float listHeight = 360);
};

}  // namespace scenes
