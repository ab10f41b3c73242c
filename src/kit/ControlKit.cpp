#include "kit/ControlKit.h"

#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "kit/UiKit.h"

namespace scenes {
namespace {

const engine::Color FACE{0.14f, 0.13f, 0.17f, 1};
const engine::Color ROW{0.2f, 0.19f, 0.24f, 1};
const engine::Color TRACK{0.09f, 0.09f, 0.11f, 1};
const engine::Color HANDLE{0.85f, 0.2f, 0.15f, 1};
const engine::Color TEXT{0.95f, 0.95f, 0.95f, 1};
const engine::Color HINT{0.6f, 0.6f, 0.65f, 1};

engine::RectTransform& Rect(engine::GameObject* o) {
    return static_cast<engine::RectTransform&>(o->transform());
}

// Stretches `o` over its parent, inset by the given margins.
void Stretch(engine::GameObject* o, float left, float right, float top, float bottom) {
    auto& rt = Rect(o);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {-(left + right), -(top + bottom)};
    rt.anchoredPosition = {(left - right) / 2, (bottom - top) / 2};
}

engine::Text* MakeText(const char* name, engine::GameObject* parent, const std::string& text, float size,
                       engine::Color color, engine::TextAlignment align) {
    engine::GameObject* o = UiKit::Object(name, parent, {0, 0}, {0, 0});
    Stretch(o, 16, 16, 0, 0);
    auto* t = o->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = align;
    t->raycastTarget = false;
    return t;
}

// A viewport with a clipped, fitted content column and a scroll bar on the right.
ControlKit::List BuildList(engine::GameObject* root, float spacing, float barWidth) {
    ControlKit::List list;
    engine::GameObject* viewport = UiKit::Object("Viewport", root, {0, 0}, {0, 0});
    Stretch(viewport, 0, barWidth, 0, 0);
    viewport->AddComponent<engine::RectMask>();
    auto* catcher = viewport->AddComponent<engine::Image>();  // takes the wheel and drags between rows
    catcher->color = {0, 0, 0, 0};
    engine::GameObject* content = UiKit::Object("Content", viewport, {0, 0}, {0, 0});
    auto& crt = Rect(content);
    crt.anchorMin = {0, 1};
    crt.anchorMax = {1, 1};
    crt.pivot = {0.5f, 1};
    crt.sizeDelta = {0, 0};
    auto* layout = content->AddComponent<engine::VerticalLayoutGroup>();
    layout->spacing = spacing;
    layout->padding = {8, 8, 8, 8};
    layout->childForceExpandHeight = false;
    layout->fitHeightToContent = true;

    engine::Image* bar = UiKit::Panel("Scrollbar", root, {0, 0}, {0, 0}, TRACK, true);
    auto& brt = Rect(&bar->gameObject());
    brt.anchorMin = {1, 0};
    brt.anchorMax = {1, 1};
    brt.pivot = {1, 0.5f};
    brt.sizeDelta = {barWidth, 0};
    engine::Image* handle = UiKit::Panel("Handle", &bar->gameObject(), {0, 0}, {0, 0}, HANDLE, true);
    auto* scrollbar = bar->gameObject().AddComponent<engine::Scrollbar>();
    scrollbar->handle = &handle->gameObject();
    scrollbar->targetGraphic = handle;

    auto* scroll = root->AddComponent<engine::ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    scroll->verticalScrollbar = scrollbar;
    list.scroll = scroll;
    list.content = content;
    list.scrollbar = scrollbar;
    return list;
}

}  // namespace

ControlKit::List ControlKit::ScrollList(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                        engine::Vector2 size, float spacing) {
    engine::Image* face = UiKit::Panel(name, parent, pos, size, FACE, true);
    return BuildList(&face->gameObject(), spacing, 24);
}

engine::Button* ControlKit::ListRow(engine::GameObject* content, const std::string& text, float height) {
    engine::Image* row = UiKit::Panel("Row", content, {0, 0}, {0, height}, ROW, true);
    auto* le = row->gameObject().AddComponent<engine::LayoutElement>();
    le->preferredHeight = height;
    MakeText("Label", &row->gameObject(), text, height * 0.45f, TEXT, engine::TextAlignment::Left);
    return row->gameObject().AddComponent<engine::Button>();
}

engine::InputField* ControlKit::TextField(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                          engine::Vector2 size, const std::string& placeholder) {
    engine::Image* face = UiKit::Panel(name, parent, pos, size, ROW, true);
    engine::GameObject* area = UiKit::Object("Text Area", &face->gameObject(), {0, 0}, {0, 0});
    Stretch(area, 16, 16, 6, 6);
    area->AddComponent<engine::RectMask>();
    const float fontSize = size.y * 0.5f;
    engine::Image* selection = UiKit::Panel("Selection", area, {0, 0}, {0, 0}, {0.3f, 0.45f, 0.9f, 0.6f});
    engine::Text* hint =
        MakeText("Placeholder", area, placeholder, fontSize, HINT, engine::TextAlignment::Left);
    Stretch(&hint->gameObject(), 0, 0, 0, 0);
    engine::Text* text = MakeText("Text", area, "", fontSize, TEXT, engine::TextAlignment::Left);
    engine::Image* underline = UiKit::Panel("Composition", area, {0, 0}, {0, 0}, TEXT);
    engine::Image* caret = UiKit::Panel("Caret", area, {0, 0}, {0, 0}, TEXT);
    auto* field = face->gameObject().AddComponent<engine::InputField>();
    field->textComponent = text;
    field->placeholder = hint;
    field->caret = caret;
    field->selectionHighlight = selection;
    field->compositionUnderline = underline;
    return field;
}

engine::Dropdown* ControlKit::Dropdown(const char* name, engine::GameObject* parent, engine::Vector2 pos,
                                       engine::Vector2 size, const std::vector<std::string>& options,
                                       float listHeight) {
    engine::Image* face = UiKit::Panel(name, parent, pos, size, ROW, true);
    engine::Text* caption =
        MakeText("Caption", &face->gameObject(), "", size.y * 0.45f, TEXT, engine::TextAlignment::Left);
    MakeText("Arrow", &face->gameObject(), "▼", size.y * 0.35f, HINT, engine::TextAlignment::Right);

    engine::Image* listFace =
        UiKit::Panel("Dropdown List", &face->gameObject(), {0, 0}, {size.x, listHeight}, FACE, true);
    const List list = BuildList(&listFace->gameObject(), 4, 16);
    const float rowHeight = size.y;
    auto* dropdown = face->gameObject().AddComponent<engine::Dropdown>();
    dropdown->captionText = caption;
    dropdown->list = &listFace->gameObject();
    dropdown->listScroll = list.scroll;
    dropdown->maxListHeight = listHeight;
    dropdown->itemFactory = [rowHeight](engine::GameObject* content) -> engine::GameObject* {
        engine::Button* row = ListRow(content, "", rowHeight);
        engine::Image* check =
            UiKit::Panel("Checkmark", &row->gameObject(), {-12, 0}, {10, rowHeight * 0.5f}, HANDLE);
        auto& crt = Rect(&check->gameObject());
        crt.anchorMin = crt.anchorMax = {1, 0.5f};
        return &row->gameObject();
    };
    std::vector<engine::DropdownOption> opts;
    for (const std::string& o : options) opts.push_back({o, nullptr});
    dropdown->SetOptions(std::move(opts));
    return dropdown;
}

}  // namespace scenes
