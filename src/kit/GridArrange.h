// Places the children of its object on a grid of cells, row by row from the top left, whenever their
// number changes: the world cards, created one by one as the last child.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace scenes {

class GridArrange : public engine::Component {
public:
    int columns = 4;
    engine::Vector2 cell{450, 390};

    void Update() override;
    void Arrange();

private:
    size_t arranged_ = 0;
};

}  // namespace scenes
