#include "engine/ui/UiShapes.h"

#include <utility>

#include "engine/runtime/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

GameObject* UiShapes::Rect(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* obj = GameObject::Create(name, parent);
    auto& rect = obj->ReplaceTransform<RectTransform>();
    rect.anchoredPosition = pos;
    rect.sizeDelta = size;
    return obj;
}

Image* UiShapes::Fill(const char* name, GameObject* parent, Vector2 pos, Vector2 size, Color color,
                      bool blocks) {
    auto* image = Rect(name, parent, pos, size)->AddComponent<Image>();
    image->color = color;
    image->raycastTarget = blocks;
    return image;
}

Text* UiShapes::Label(const char* name, GameObject* parent, Vector2 pos, Vector2 size, float fontSize,
                      Color color, std::string text) {
    auto* label = Rect(name, parent, pos, size)->AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->color = color;
    label->raycastTarget = false;
    return label;
}

}  // namespace engine
