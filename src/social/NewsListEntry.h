// One row of the news list: the item's title and its date in the player's short date form, on a
// background that takes the selection colour while the row is selected and is opaque white otherwise.
#pragma once

#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

struct TitleNewsItem;

class NewsListEntry : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> titleText, dateText;
    engine::Ref<engine::Image> background;
    engine::Color selectedColor{1, 0.8f, 0.4f, 1};

    int32_t index = 0;  // the row's item in the panel's list

    void Populate(const TitleNewsItem& item);
    void MakeSelect();
    void Unselect();
    bool isSelected() const { return selected_; }

private:
    bool selected_ = false;
};
