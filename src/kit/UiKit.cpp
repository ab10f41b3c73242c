#include "kit/UiKit.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/AssetPaths.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "kit/PopupTemplates.h"
#include "ui/EscapeQuit.h"
#include "ui/LocalizedText.h"
#include "ui/SFXButtonPlay.h"
#include "ui/SFXManager.h"
#include "ui/SfxLibrary.h"
#include "ui/WrappedText.h"

namespace scenes {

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
    engine::Image* edge =
        Panel(name, parent, element.pos, element.size, element.ColorOf("border", element.color), true);
    Panel("Face", &edge->gameObject(), {0, 0}, {element.size.x - 2 * border, element.size.y - 2 * border},
          element.color);
    return &edge->gameObject();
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
    auto* button = obj->AddComponent<engine::Button>();
    button->targetGraphic = face;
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
