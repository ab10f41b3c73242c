// A lane's hit area: the trigger region around the tap line. It keeps the tiles inside it in the order
// they entered, so its first entry is the lane's lowest tile, the one a press judges.
#pragma once

#include <vector>

#include "engine/physics2d/TriggerListener.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
}

class TileArea : public engine::Component, public engine::TriggerListener {
public:
    std::vector<engine::Ref<engine::GameObject>> tiles;  // tiles inside, first entered first

    void Awake() override;
    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
    void OnTriggerExit2D(engine::BoxCollider2D& other) override;
};
