#include "scenes/templates/TransitionGateTemplate.h"

#include <memory>
#include <string>

#include "engine/render/SurfacePainter.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/templates/GameHud.h"
#include "ui/TransitionGate.h"

namespace scenes {

namespace {

// One door, anchored to the gate's outer edge (`side` −1 left, +1 right) with its pivot there, so that
// anchored x 0 closes it and ∓960 takes it off the reference screen. Its face is painted riveted iron
// with the forge's glow in the seam where the doors meet.
engine::GameObject* Door(engine::GameObject* gate, const char* name, float side, const HudLayout& hud,
                         const char* half) {
    const HudElement& style = hud.Element("gateDoor");
    engine::GameObject* door = GameHud::UiObject(name, gate, {0, 0}, style.size);
    auto& rect = dynamic_cast<engine::RectTransform&>(door->transform());
    const float edge = side < 0 ? 0.0f : 1.0f;
    rect.anchorMin = rect.anchorMax = {edge, 0.5f};
    rect.pivot = {edge, 0.5f};
    auto* face = door->AddComponent<engine::Image>();
    face->color = engine::Color::White();
    face->sprite = std::make_shared<engine::Sprite>(engine::Sprite{
        engine::SurfacePainter::Recipe(
            "iron", {{"w", std::to_string(static_cast<int>(style.size.x))},
                     {"h", std::to_string(static_cast<int>(style.size.y))},
                     {"base", engine::SurfacePainter::Hex(style.color)},
                     {"seam", engine::SurfacePainter::Hex(style.ColorOf("edge", engine::Color::White()))},
                     {"seamSide", side < 0 ? "right" : "left"},
                     {"seed", side < 0 ? "3" : "4"}}),
        static_cast<int>(style.size.x), static_cast<int>(style.size.y)});
    // The name sits on the recessed plate near the inner edge (toward the screen's middle).
    const float inner = 1 - edge;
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
