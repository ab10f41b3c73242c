#include "gameplay/TileArea.h"

#include <algorithm>

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/runtime/GameObject.h"

void TileArea::Awake() {
    tiles.clear();
    // More than a lane can ever hold at once: entering never grows the list during play.
    tiles.reserve(32);
}

void TileArea::OnTriggerEnter2D(engine::BoxCollider2D& other) {
    if (other.gameObject().CompareTag("Tile")) tiles.emplace_back(&other.gameObject());
}

void TileArea::OnTriggerExit2D(engine::BoxCollider2D& other) {
    engine::GameObject* obj = &other.gameObject();
    auto it = std::find_if(tiles.begin(), tiles.end(), [obj](const engine::Ref<engine::GameObject>& t) { return t == obj; });
    if (it != tiles.end()) tiles.erase(it);
}
