#include "scenes/templates/GameTemplates.h"

#include <memory>

#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "engine/render/GlowEffect.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "gameplay/Conductor.h"
#include "gameplay/Tile.h"
#include "gameplay/TileLong.h"
#include "gameplay/TileTrailMarker.h"

namespace scenes {

namespace {

constexpr int TILE_SORTING_ORDER = 20;
constexpr int TRAIL_SORTING_ORDER = 15;

constexpr int SHINE_SORTING_ORDER = 21;
constexpr engine::Color SHINE_COLOR{1, 1, 1, 0.4f};

// Tiles and trails are plain rectangles in their lane's colour with a glow; no picture is needed.
engine::SpriteRef MakeSprite(const char*) {
    return nullptr;
}

// A pale strip along the tile's top edge, so a tile reads as a lit key rather than a flat block.
void AddShine(engine::GameObject* tile, engine::Vector2 size, float drawnDropY) {
    engine::GameObject* shine = engine::GameObject::Create("Shine", tile);
    shine->transform().SetLocalPosition({0, size.y * 0.3f - drawnDropY, 0});
    auto* view = shine->AddComponent<engine::SpriteRenderer>();
    view->size = {size.x * 0.92f, size.y * 0.28f};
    view->color = SHINE_COLOR;
    view->sortingOrder = SHINE_SORTING_ORDER;
}

// A tile object: sprite, glow, a kinematic body and a trigger so the hit areas and the recycler notice it.
// The picture is drawn `drawnDropY` below the tile's judged position: the bigger tiles play on a
// playfield lowered by that much, and their drawn centre must meet the drawn tap line at the note's time.
template <class TTile>
engine::GameObject* BuildTile(engine::GameObject* parent, const char* name, const GameLayout& layout,
                              engine::Vector2 size, const engine::SpriteRef& sprite, float drawnDropY = 0) {
    engine::GameObject* obj = engine::GameObject::Create(name, parent);
    obj->SetTag("Tile");
    obj->SetLayer(GameLayout::TILES_LAYER);
    auto* view = obj->AddComponent<engine::SpriteRenderer>();
    view->sprite = sprite;
    view->size = size;
    view->pivot = {0.5f, 0.5f + drawnDropY / size.y};
    view->sortingOrder = TILE_SORTING_ORDER;
    obj->AddComponent<engine::GlowEffect>();
    obj->AddComponent<engine::Rigidbody2D>();
    auto* collider = obj->AddComponent<engine::BoxCollider2D>();
    collider->isTrigger = true;
    // Every tile has the same judged height, so one hit area serves both tile sizes.
    collider->size = {size.x, layout.tileColliderHeight};
    obj->AddComponent<TTile>();
    AddShine(obj, size, drawnDropY);
    return obj;
}

}  // namespace

GameTemplates GameTemplates::Register(const GameLayout& layout) {
    GameTemplates t;
    const engine::SpriteRef tileSprite = MakeSprite("sprites/game/tile");
    const engine::SpriteRef doubleSprite = MakeSprite("sprites/game/tile_double");
    const engine::SpriteRef trailSprite = MakeSprite("sprites/game/trail");
    t.tile = engine::Templates::Register("Tile", [layout, tileSprite](engine::GameObject* parent) {
        return BuildTile<Vellum::Music::Tile>(parent, "Tile", layout, layout.tileSize, tileSprite);
    });
    t.tileLong = engine::Templates::Register("TileLong", [layout, tileSprite](engine::GameObject* parent) {
        return BuildTile<Vellum::Music::TileLong>(parent, "TileLong", layout, layout.tileSize, tileSprite);
    });
    t.tileDouble =
        engine::Templates::Register("TileDouble", [layout, doubleSprite](engine::GameObject* parent) {
            return BuildTile<Vellum::Music::Tile>(parent, "TileDouble", layout, layout.doubleTileSize,
                                                  doubleSprite, Vellum::Music::Conductor::PLAYFIELD_DROP);
        });
    t.tileDoubleLong =
        engine::Templates::Register("TileDoubleLong", [layout, doubleSprite](engine::GameObject* parent) {
            return BuildTile<Vellum::Music::TileLong>(parent, "TileDoubleLong", layout, layout.doubleTileSize,
                                                      doubleSprite, Vellum::Music::Conductor::PLAYFIELD_DROP);
        });
    t.tileLongMarker =
        engine::Templates::Register("TileTrailMarker", [layout, trailSprite](engine::GameObject* parent) {
            engine::GameObject* obj = engine::GameObject::Create("Trail", parent);
            auto* view = obj->AddComponent<engine::SpriteRenderer>();
            view->sprite = trailSprite;
            // Stretched from a top pivot: setting the height makes the trail reach down to its tile.
            view->drawMode = engine::SpriteDrawMode::Stretched;
            view->pivot = {0.5f, 1.0f};
            view->size = {layout.trailWidth, 0};
            view->sortingOrder = TRAIL_SORTING_ORDER;
            obj->AddComponent<engine::GlowEffect>();
            obj->AddComponent<Vellum::Music::TileTrailMarker>();
            return obj;
        });
    return t;
}

const GameTemplates& GameTemplates::Get() {
    static const GameTemplates templates = Register(GameLayout::Shipped());
    return templates;
}

}  // namespace scenes
