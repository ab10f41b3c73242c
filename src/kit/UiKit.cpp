#include "kit/UiKit.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/AssetPaths.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/SurfacePainter.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/PopupTemplates.h"
#include "ui/EscapeQuit.h"
#include "ui/LocalizedText.h"
#include "ui/SFXButtonPlay.h"
#include "ui/SFXManager.h"
#include "ui/SfxLibrary.h"
#include "ui/Style.h"
#include "ui/Surfaces.h"
#include "ui/WrappedText.h"

namespace scenes {

namespace {

engine::Color Premultiplied(engine::Color c) {
    return {c.r * c.a, c.g * c.a, c.b * c.a, 1};
}

}  // namespace

const HudLayout& UiKit::Layout() {
    static const HudLayout layout = HudLayout::Load(AssetPaths::Root() / "ui" / "interface.json");
    return layout;
}

const std::string& UiKit::StorePageUrl() {
    static const std::string url = [] {
        std::ifstream in(AssetPaths::Root() / "ui" / "interface.json");
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_object() && j.contains("storePageUrl") && j["storePageUrl"].is_string())
            return j["storePageUrl"].get<std::string>();
        return std::string();
    }();
    return url;
}

engine::GameObject* UiKit::Object(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                  engine::Vector2 size) {
    engine::GameObject* obj = engine::GameObject::Create(name, parent);
    auto& rect = obj->ReplaceTransform<engine::RectTransform>();
    rect.anchoredPosition = pos;
    rect.sizeDelta = size;
    return obj;
}

engine::Image* UiKit::Panel(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                            engine::Vector2 size, engine::Color color, bool blocksPointer) {
    auto* image = Object(name, parent, pos, size)->AddComponent<engine::Image>();
    image->color = color;
    image->raycastTarget = blocksPointer;
    return image;
}

engine::GameObject* UiKit::Frame(const char* name, engine::GameObject* parent, const HudElement& element) {
    const float border = element.Number("borderWidth", 0);
    // The window is one framed iron plate: its colour the plate's metal, its "border" the accent line.
    engine::Image* plate = Panel(name, parent, element.pos, element.size, engine::Color::White(), true);
    // Nearly opaque windows are drawn opaque: the plate is solid metal and hides what is under it.
    plate->color.a = element.color.a >= 0.95f ? 1.0f : element.color.a;
    const int frameWidth = static_cast<int>(std::max(border, Style::Get().Number("borders", "card", 4)));
    plate->sprite =
        Surfaces::Plate(element.size, element.color, element.ColorOf("border", element.color), frameWidth);
    // The face inside the frame carries a picture when one is given (a world's artwork); bare, it is clear.
    Panel("Face", &plate->gameObject(), {0, 0}, {element.size.x - 2 * border, element.size.y - 2 * border},
          element.color.WithAlpha(0));
    return &plate->gameObject();
}

void UiKit::StyleButton(engine::Button* button) {
    const Style& style = Style::Get();
    button->normalColor = style.ButtonTint("normal");
    button->highlightedColor = style.ButtonTint("highlighted");
    button->pressedColor = style.ButtonTint("pressed");
    button->selectedColor = style.ButtonTint("selected");
    button->disabledColor = style.ButtonTint("disabled");
}

engine::Image* UiKit::Backdrop(const char* name, engine::GameObject* canvas, const HudElement& element,
                               bool smoke) {
    // Painted once at the reference size, stretched over whatever the screen shows beyond it.
    engine::Image* image = Panel(name, canvas, {0, 0}, element.size, engine::Color::White());
    const Style& style = Style::Get();
    std::map<std::string, std::string> params{
        {"top", engine::SurfacePainter::Hex(style.Colour("soot"))},
        {"bottom", engine::SurfacePainter::Hex(element.color)},
        {"glow", engine::SurfacePainter::Hex(Premultiplied(element.ColorOf("glow", style.Colour("blood"))))},
        {"seed", "7"}};
    if (smoke) params["smoke"] = "0.22";
    params["w"] = "2560";
    params["h"] = "1440";
    image->sprite = std::make_shared<engine::Sprite>(
        engine::Sprite{engine::SurfacePainter::Recipe("gradient", params), 2560, 1440});
    auto& rect = dynamic_cast<engine::RectTransform&>(image->gameObject().transform());
    rect.sizeDelta = {2560, 1440};
    return image;
}

engine::Text* UiKit::Label(const char* name, engine::GameObject* parent, const HudElement& element,
                           const std::string& text) {
    auto* label = Object(name, parent, element.pos, element.size)->AddComponent<engine::Text>();
    label->text = text;
    label->font = element.font;
    label->fontSize = element.fontSize;
    label->color = element.color;
    label->raycastTarget = false;
    return label;
}

engine::Text* UiKit::LocalizedLabel(const char* name, engine::GameObject* parent, const HudElement& element,
                                    WordIDs word) {
    engine::Text* label = Label(name, parent, element);
    label->gameObject().AddComponent<LocalizedText>()->wordId = word;
    return label;
}

engine::Text* UiKit::MessageLabel(const char* name, engine::GameObject* parent, const HudElement& element) {
    engine::Text* label = Label(name, parent, element);
    label->gameObject().AddComponent<WrappedText>()->source = label;
    return label;
}

engine::Button* UiKit::Button(const char* name, engine::GameObject* parent, const HudElement& element,
                              engine::Vector2 pos, const WordIDs* word, const std::string& text) {
    engine::Image* face = Panel(name, parent, pos, element.size, element.color, true);
    engine::GameObject* obj = &face->gameObject();
    // Forged, not flat: a lit top edge and a shadowed bottom edge, a bevel of plain rectangles so that a
    // screen of many buttons stays cheap to draw.
    Panel("Sheen", obj, {0, element.size.y / 2 - 1.5f}, {element.size.x, 3},
          Style::Get().Colour("bone").WithAlpha(0.22f));
    Panel("Shade", obj, {0, -element.size.y / 2 + 2}, {element.size.x, 4},
          Style::Get().Colour("shade").WithAlpha(0.45f));
    auto* button = obj->AddComponent<engine::Button>();
    button->targetGraphic = face;
    StyleButton(button);
    auto* click = obj->AddComponent<SFXButtonPlay>();
    click->sfxToPlay.sfxToPlay = SfxLibrary::Get("click");
    HudElement caption = element;
    caption.pos = {0, 0};
    caption.color = element.ColorOf("textColor", engine::Color::White());
    if (word)
        LocalizedLabel("Label", obj, caption, *word);
    else
        Label("Label", obj, caption, text);
    return button;
}

engine::Image* UiKit::Bar(const char* name, engine::GameObject* parent, const HudElement& element,
                          float fill) {
    engine::Image* back =
        Panel(name, parent, element.pos, element.size, element.ColorOf("back", {0.2f, 0.2f, 0.2f, 1}));
    engine::Image* line = Panel("Fill", &back->gameObject(), {0, 0}, element.size, element.color);
    line->type = engine::ImageType::Filled;
    line->fillAmount = fill;
    return line;
}

PopupSpawner* UiKit::SceneServices() {
    // The keyboard's focus is outlined in the style's colour and width.
    engine::EventSystem& events = engine::EventSystem::Get();
    events.selectionColor = Style::Get().Colour("gold");
    events.selectionWidth = Style::Get().Number("borders", "focus", 4);
    engine::GameObject* sounds = engine::GameObject::Create("SFXManager");
    auto* source = sounds->AddComponent<engine::AudioSource>();
    source->SetOutputGroup("SFX");
    auto* manager = sounds->AddComponent<SFXManager>();
    manager->defaultAudioSource = source;
    for (const std::string& name : SfxLibrary::Names("ui")) manager->uiSFX.push_back(SfxLibrary::Get(name));
    for (const std::string& name : SfxLibrary::Names("game"))
        manager->gameSFX.push_back(SfxLibrary::Get(name));
    PopupSpawner* spawner = PopupTemplates::BuildSpawner();
    engine::GameObject::Create("EscapeQuit")->AddComponent<EscapeQuit>();
    return spawner;
}

engine::GameObject* UiKit::Canvas(const char* name, int sortingOrder) {
    engine::GameObject* canvas = engine::GameObject::Create(name);
    canvas->ReplaceTransform<engine::RectTransform>().sizeDelta = {1920, 1080};
    canvas->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return canvas;
}

}  // namespace scenes
