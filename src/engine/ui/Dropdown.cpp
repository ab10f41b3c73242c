#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiLayout.h"

namespace engine {

void Dropdown::SetOptions(std::vector<DropdownOption> options) {
    options_ = std::move(options);
    rowsDirty_ = true;
    value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    RefreshCaption();
}

void Dropdown::AddOption(DropdownOption option) {
    options_.push_back(std::move(option));
    rowsDirty_ = true;
    RefreshCaption();
}

void Dropdown::SetValue(int v, bool notify) {
    v = std::clamp(v, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    const bool changed = v != value_;
    value_ = v;
    RefreshCaption();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Dropdown::Start() {
    if (GameObject* l = list.Get()) l->SetActive(false);
    RefreshCaption();
}

void Dropdown::OnDisable() {
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnDestroy() {
    // The list and its catcher moved to the canvas when the list first opened: they go with the control.
    if (GameObject* l = list.Get(); l && l->parent() != &gameObject()) GameObject::Destroy(l);
    if (GameObject* b = blocker_.Get()) GameObject::Destroy(b);
}

void Dropdown::RefreshCaption() {
    const DropdownOption* o = value_ >= 0 && value_ < static_cast<int>(options_.size())
                                  ? &options_[static_cast<size_t>(value_)]
                                  : nullptr;
    if (Text* t = captionText.Get()) t->text = o ? o->text : std::string();
    if (Image* i = captionImage.Get()) {
        i->sprite = o ? o->image : SpriteRef();
        i->SetEnabled(o && o->image);
    }
}

GameObject* Dropdown::CanvasRoot() const {
    GameObject* root = nullptr;
    for (GameObject* o = &gameObject(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) root = o;
    return root;
}

void Dropdown::BuildRows() {
    ScrollRect* scroll = listScroll.Get();
    GameObject* content = scroll ? scroll->content.Get() : nullptr;
    if (!content || !itemFactory) return;
    for (Ref<Button>& r : rows_)
        if (Button* b = r.Get()) GameObject::Destroy(&b->gameObject());
    rows_.clear();
    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject* row = itemFactory(content);
        Button* button = row ? row->GetComponentInChildren<Button>() : nullptr;
        if (!button) continue;
        Ref<Dropdown> self(this);
        const int index = static_cast<int>(i);
        button->onClick.AddListener([self, index] {
            if (Dropdown* d = self.Get()) d->Choose(index);
        });
        rows_.push_back(button);
    }
    rowsDirty_ = false;
}

void Dropdown::Show() {
    GameObject* l = list.Get();
    GameObject* root = CanvasRoot();
    if (open_ || !l || !root || !IsInteractable() || options_.empty()) return;
    if (rowsDirty_) BuildRows();
    for (size_t i = 0; i < rows_.size() && i < options_.size(); ++i) {
        Button* b = rows_[i].Get();
        if (!b) continue;
        GameObject& row = b->gameObject();
        if (Text* t = row.GetComponentInChildren<Text>()) t->text = options_[i].text;
        if (GameObject* img = row.FindChild("Image"))
            if (auto* image = img->GetComponent<Image>()) {
                image->sprite = options_[i].image;
                img->SetActive(static_cast<bool>(options_[i].image));
            }
        if (GameObject* check = row.FindChild("Checkmark")) check->SetActive(static_cast<int>(i) == value_);
    }
    // A catcher over the whole screen closes the list on a click outside it; both go on top.
    if (!blocker_.Get()) {
        GameObject* b = GameObject::Create("Dropdown Blocker", root);
        auto& rt = b->ReplaceTransform<RectTransform>();
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        auto* image = b->AddComponent<Image>();
        image->color = {0, 0, 0, 0};
        auto* button = b->AddComponent<Button>();
        button->navigation.mode = NavigationMode::None;
        Ref<Dropdown> self(this);
        button->onClick.AddListener([self] {
            if (Dropdown* d = self.Get()) d->Hide();
        });
        blocker_ = b;
    }
    blocker_->SetParent(root);
    blocker_->SetActive(true);
    l->SetParent(root);
    l->SetActive(true);
    open_ = true;
    PlaceList();
    EventSystem& events = EventSystem::Get();
    events.SetModal(this);
    const bool keyboard = events.showSelection();
    if (value_ < static_cast<int>(rows_.size()))
        if (Button* current = rows_[static_cast<size_t>(value_)].Get()) {
            events.SetSelected(current, keyboard);
            if (ScrollRect* scroll = listScroll.Get()) scroll->ScrollIntoView(current->gameObject());
        }
}

void Dropdown::PlaceList() {
    GameObject* l = list.Get();
    GameObject* root = CanvasRoot();
    auto* rt = l ? dynamic_cast<RectTransform*>(&l->transform()) : nullptr;
    if (!rt || !root) return;
    const Vector2 screen = Camera::screenSize();
    const float scale = UiLayout::CanvasScaleOf(*root, screen);
    DrawRect own;
    if (!UiLayout::ScreenRectOf(gameObject(), screen, own)) return;
    // In canvas units from the canvas's bottom-left corner.
    const float canvasW = screen.x / scale, canvasH = screen.y / scale;
    const float left = own.x / scale, width = own.w / scale;
    const float top = (screen.y - own.y) / scale, bottom = (screen.y - own.y - own.h) / scale;

    // As tall as the rows need, at most maxListHeight and the room on the chosen side.
    float needed = maxListHeight;
    if (ScrollRect* scroll = listScroll.Get())
        if (GameObject* content = scroll->content.Get()) {
            if (auto* group = content->GetComponent<LayoutGroup>()) group->Rebuild();
            if (auto* crt = dynamic_cast<RectTransform*>(&content->transform()))
                needed = std::min(maxListHeight, crt->sizeDelta.y);
        }
    const float roomBelow = bottom, roomAbove = canvasH - top;
    const bool below = roomBelow >= needed || roomBelow >= roomAbove;
    const float height = std::max(0.0f, std::min(needed, below ? roomBelow : roomAbove));
    const float w = std::max(width, rt->sizeDelta.x);
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0, below ? 1.0f : 0.0f};
    rt->sizeDelta = {w, height};
    rt->anchoredPosition = {std::clamp(left, 0.0f, std::max(0.0f, canvasW - w)), below ? bottom : top};
}

void Dropdown::Hide() {
    if (!open_) return;
    open_ = false;
    // Whether the keys were choosing, read before the rows go: the selection on a row goes with it.
    const bool keyboard = Runtime::HasCurrent() && EventSystem::Get().showSelection();
    if (GameObject* l = list.Get()) l->SetActive(false);
    if (GameObject* b = blocker_.Get()) b->SetActive(false);
    if (!Runtime::HasCurrent()) return;
    EventSystem& events = EventSystem::Get();
    if (events.modal() == this) events.SetModal(nullptr);
    if (isActiveAndEnabled()) events.SetSelected(this, keyboard);
}

void Dropdown::Choose(int index) {
    SetValue(index);
    Hide();
}

void Dropdown::OnPointerClick() {
    if (IsInteractable()) Show();
}

void Dropdown::OnSubmit() {
    if (IsInteractable()) Show();
}

void Dropdown::OnCancel() {
    Hide();
}

bool Dropdown::OnScroll(Vector2 notches) {
    if (open_ || !IsInteractable() || notches.y == 0) return false;
    SetValue(value_ + (notches.y > 0 ? -1 : 1));
    return true;
}

}  // namespace engine
