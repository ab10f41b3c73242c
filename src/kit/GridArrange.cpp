/*
 * Keeps the children of one UI object on a centred grid. Update only compares child counts, so
 * swapping one child for another or changing columns or cell needs a direct call to Arrange.
 */
#include "kit/GridArrange.h"

#include <algorithm>

#include "engine/runtime/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

void GridArrange::Update() {
    if (gameObject().children().size() != arranged_) Arrange();
}

void GridArrange::Arrange() {
    const auto& children = gameObject().children();
    arranged_ = children.size();
    const int perRow = std::max(1, columns);
    const int rows = static_cast<int>((children.size() + perRow - 1) / perRow);
    for (size_t i = 0; i < children.size(); ++i) {
        const int row = static_cast<int>(i) / perRow, column = static_cast<int>(i) % perRow;
        // The last row is centred when it is not full.
        const int inRow = row == rows - 1 ? static_cast<int>(children.size()) - row * perRow : perRow;
        // The cast is unchecked: children must carry a RectTransform.
        auto& rect = static_cast<engine::RectTransform&>(children[i]->transform());
        // Six children in four columns give two rows; child 5 has row 1, column 1 and inRow 2, so
        // it lands at (225, -195) with the default cell.
        rect.anchoredPosition = {(static_cast<float>(column) - (inRow - 1) / 2.0f) * cell.x,
                                 ((rows - 1) / 2.0f - static_cast<float>(row)) * cell.y};
    }
}

}  // namespace scenes
