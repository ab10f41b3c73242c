// Rows of controls walked with the arrow keys as a grid: Up and Down go to the nearest row above or below
// that shows a control, onto its control nearest across (by the centres on the screen), Left and Right to
// the next control shown in the same row. A slider keeps Left and Right for its value. Controls hidden or
// not interactable are stepped over: link again after showing or hiding any.
//   grid.rows = {{masterSlider}, {choice30, choice60}, {okButton, cancelButton}};
//   grid.Link();  // once the screen is shown
#pragma once

#include <vector>

#include "engine/runtime/Object.h"

namespace engine {
class Selectable;
}

class NavigationGrid {
public:
    using Row = std::vector<engine::Ref<engine::Selectable>>;
    std::vector<Row> rows;  // top to bottom, each left to right

    // Sets every control's explicit neighbours from what is shown now.
    void Link() const;
    // The first control shown, from the top left; null when none is.
    engine::Selectable* First() const;
};
