#include "scenes/templates/TransitionGateTemplate.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/templates/GameHud.h"
#include "ui/TransitionGate.h"

namespace scenes {

namespace {

// A plain shape on a door, placed from the anchor at x fraction `anchorX` of the door (y from its middle).
engine::Image* Paint(engine::GameObject* parent, const char* name, float anchorX, engine::Vector2 pos,
                     engine::Vector2 size, engine::Color color) {
    engine::GameObject* obj = GameHud::UiObject(name, parent, pos, size);
    auto& rect = dynamic_cast<engine::RectTransform&>(obj->transform());
    rect.anchorMin = rect.anchorMax = {anchorX, 0.5f};
    auto* image = obj->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = false;
    return image;
}

// One door, anchored to the gate's outer edge (`side` −1 left, +1 right) with its pivot there, so that
// anchored x 0 closes it and ∓960 takes it off the reference screen.
engine::GameObject* Door(engine::GameObject* gate, const char* name, float side, const HudLayout& hud,
                         const char* half) {
    const HudElement& style = hud.Element("gateDoor");
    engine::GameObject* door = GameHud::UiObject(name, gate, {0, 0}, style.size);
    auto& rect = dynamic_cast<engine::RectTransform&>(door->transform());
    const float edge = side < 0 ? 0.0f : 1.0f;
    rect.anchorMin = rect.anchorMax = {edge, 0.5f};
    rect.pivot = {edge, 0.5f};
    auto* face = door->AddComponent<engine::Image>();
    face->color = style.color;
    // The shapes hang on the inner edge (toward the screen's middle), whatever the door's width.
    const float w = style.size.x, h = style.size.y;
    const float inner = 1 - edge;
    const engine::Color band = style.ColorOf("band", style.color);
    const engine::Color bolt = style.ColorOf("bolt", style.color);
    const engine::Color glow = style.ColorOf("edge", engine::Color::White());
    for (float y : {-h * 0.36f, h * 0.36f}) {
        Paint(door, "Band", 0.5f, {0, y}, {w, 70}, band);
        for (int i = 1; i <= 6; ++i)
            Paint(door, "Bolt", inner, {side * (static_cast<float>(i) * w / 6.5f), y}, {14, 14}, bolt);
    }
    Paint(door, "Plate", inner, {side * 190, 0}, {320, h * 0.42f}, band);
    Paint(door, "EdgeGlow", inner, {side * 14, 0}, {28, 2 * h}, glow.WithAlpha(0.35f));
    Paint(door, "Edge", inner, {side * 5, 0}, {10, 2 * h}, glow);
    const HudElement& logo = hud.Element("gateLogo");
    engine::GameObject* text = GameHud::UiObject("Logo", door, {side * 190, 0}, {300, 160});
    auto& textRect = dynamic_cast<engine::RectTransform&>(text->transform());
    textRect.anchorMin = textRect.anchorMax = {inner, 0.5f};
    auto* label = text->AddComponent<engine::Text>();
    label->text = half;
    label->font = logo.font;
    label->fontSize = logo.fontSize;
    label->color = logo.color;
    label->raycastTarget = false;
    label->alignment = side < 0 ? engine::TextAlignment::Right : engine::TextAlignment::Left;
    return door;
}

}  // namespace

TransitionGate* TransitionGateTemplate::Build(const HudLayout& hud) {
    engine::GameObject* canvas = engine::GameObject::Create("GateCanvas");
    canvas->ReplaceTransform<engine::RectTransform>().sizeDelta = {1920, 1080};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = GATE_SORTING_ORDER;
    // The gate keeps the 1920 × 1080 reference around the screen's centre; the doors hang on its edges.
    engine::GameObject* gateObject = GameHud::UiObject("TransitionGate", canvas, {0, 0}, {1920, 1080});
    engine::GameObject* left = Door(gateObject, "LeftGate", -1, hud, "RIFF");
    engine::GameObject* right = Door(gateObject, "RightGate", 1, hud, "LINE");
    engine::GameObject* light =
        GameHud::UiObject("GateLight", gateObject, {0, 0}, hud.Element("gateLight").size);
    auto* lightImage = light->AddComponent<engine::Image>();
    const engine::Color glow = hud.Element("gateLight").color;
    lightImage->color = glow.WithAlpha(0);
    lightImage->raycastTarget = false;
    auto* gate = gateObject->AddComponent<TransitionGate>();
    gate->leftGate = left;
    gate->rightGate = right;
    gate->gateLight = light;
    gate->lightColor = glow;
    return gate;
}

}  // namespace scenes
