#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Clipboard.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMetrics.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/Utf8.h"

namespace engine {

void InputField::SetText(std::string_view text, bool notify) {
    std::string clean = Utf8::Sanitize(text);
    if (characterLimit > 0) clean.resize(Utf8::Truncate(clean, static_cast<size_t>(characterLimit)).size());
    const bool changed = clean != text_;
    text_ = std::move(clean);
    caret_ = anchor_ = text_.size();
    dirty_ = true;
    if (changed && notify) onValueChanged.Invoke(text_);
}

std::string InputField::SelectedText() const {
    const size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return text_.substr(a, b - a);
}

void InputField::SetSelection(size_t anchor, size_t caret) {
    auto snap = [this](size_t p) {
        p = std::min(p, text_.size());
        while (p > 0 && p < text_.size() && Utf8::IsContinuation(static_cast<unsigned char>(text_[p]))) --p;
        return p;
    };
    anchor_ = snap(anchor);
    caret_ = snap(caret);
    dirty_ = true;
}

void InputField::Start() {
    if (characterLimit > 0 && Utf8::CodePointCount(text_) > static_cast<size_t>(characterLimit))
        SetText(text_, false);
    Refresh();
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    activatedFrame_ = Time::frameCount();
    blinkClock_ = 0;
    caret_ = anchor_ = text_.size();
    dirty_ = true;
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    dirty_ = true;
    if (Runtime::HasCurrent()) InputSystem::Get().SetTextInputWanted(false);
    composing_.clear();
    Refresh();
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::OnSubmit() {
    // Enter on a selected field that is not being edited starts the editing again.
    ActivateInputField();
}

void InputField::OnPointerDown(Vector2 screen) {
    Selectable::OnPointerDown(screen);
    if (!IsInteractable()) return;
    const bool wasFocused = focused_;
    ActivateInputField();
    const size_t at = PositionAt(screen);
    const bool extend = wasFocused && Runtime::HasCurrent() && InputSystem::Get().shiftHeld();
    MoveCaret(at, extend);
}

void InputField::OnDrag(Vector2 screen) {
    if (focused_) MoveCaret(PositionAt(screen), true);
}

void InputField::MoveCaret(size_t to, bool extend) {
    caret_ = std::min(to, text_.size());
    if (!extend) anchor_ = caret_;
    blinkClock_ = 0;
    dirty_ = true;
}

void InputField::Changed() {
    dirty_ = true;
    blinkClock_ = 0;
    onValueChanged.Invoke(text_);
}

void InputField::DeleteSelection() {
    const size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

void InputField::Insert(std::string_view utf8) {
    std::string clean = Utf8::Sanitize(utf8);
    if (clean.empty()) return;
    const size_t selected = Utf8::CodePointCount(SelectedText());
    if (characterLimit > 0) {
        const size_t have = Utf8::CodePointCount(text_) - selected;
        const size_t room =
            static_cast<size_t>(characterLimit) > have ? static_cast<size_t>(characterLimit) - have : 0;
        clean.resize(Utf8::Truncate(clean, room).size());
        if (clean.empty()) return;
    }
    if (HasSelection()) DeleteSelection();
    text_.insert(caret_, clean);
    caret_ += clean.size();
    anchor_ = caret_;
    Changed();
}

void InputField::Submit() {
    if (submittedThisFrame_) return;
    submittedThisFrame_ = true;
    onSubmit.Invoke(text_);
    DeactivateInputField();
}

void InputField::HandleKey(Key key, const InputSystem& input) {
    const bool shift = input.shiftHeld(), ctrl = input.ctrlHeld();
    switch (key) {
        case Key::BACKSPACE:
            if (HasSelection()) {
                DeleteSelection();
            } else if (caret_ > 0) {
                const size_t from = ctrl ? Utf8::PrevWord(text_, caret_) : Utf8::Prev(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = anchor_ = from;
            } else {
                return;
            }
            Changed();
            return;
        case Key::DELETE_KEY:
            if (HasSelection()) {
                DeleteSelection();
            } else if (caret_ < text_.size()) {
                const size_t to = ctrl ? Utf8::NextWord(text_, caret_) : Utf8::Next(text_, caret_);
                text_.erase(caret_, to - caret_);
            } else {
                return;
            }
            Changed();
            return;
        case Key::LEFT_ARROW:
            if (HasSelection() && !shift) {
                MoveCaret(std::min(anchor_, caret_), false);
            } else {
                MoveCaret(ctrl ? Utf8::PrevWord(text_, caret_) : Utf8::Prev(text_, caret_), shift);
            }
            return;
        case Key::RIGHT_ARROW:
            if (HasSelection() && !shift) {
                MoveCaret(std::max(anchor_, caret_), false);
            } else {
                MoveCaret(ctrl ? Utf8::NextWord(text_, caret_) : Utf8::Next(text_, caret_), shift);
            }
            return;
        case Key::HOME:
            MoveCaret(0, shift);
            return;
        case Key::END:
            MoveCaret(text_.size(), shift);
            return;
        case Key::A:
            if (ctrl) SetSelection(0, text_.size());
            return;
        case Key::C:
            if (ctrl && HasSelection()) Clipboard::SetText(SelectedText());
            return;
        case Key::X:
            if (ctrl && HasSelection()) {
                Clipboard::SetText(SelectedText());
                DeleteSelection();
                Changed();
            }
            return;
        case Key::V:
            if (ctrl) Insert(Clipboard::GetText());
            return;
        default:
            return;
    }
}

void InputField::Update() {
    submittedThisFrame_ = false;
    if (!focused_) return;
    InputSystem& input = InputSystem::Get();
    // The key that started the editing (Enter, an arrow) is not typed into the field.
    if (activatedFrame_ == Time::frameCount()) {
        Refresh();
        return;
    }
    // Keys and text in the order they happened, so that "ab", Backspace, "c" within a frame gives "ac".
    for (const InputEvent& e : input.editEvents()) {
        if (!focused_) break;
        if (e.type == InputEventType::TEXT) {
            Insert(e.Text());
        } else if (e.type == InputEventType::KEY && e.pressed) {
            if (e.key == Key::ENTER && !e.repeat) {
                Submit();
                break;
            }
            HandleKey(e.key, input);
        }
    }
    if (!focused_) return;
    if (input.composition() != composing_) {
        composing_ = input.composition();
        dirty_ = true;
    }
    blinkClock_ += Time::deltaTime();
    Refresh();
}

float InputField::PrefixWidth(std::string_view display, size_t bytes) const {
    const Text* t = textComponent.Get();
    if (!t) return 0;
    const float ppu = UiLayout::CanvasScaleOf(t->gameObject(), Camera::screenSize());
    return TextMetrics::Width(display.substr(0, bytes), t->font, t->fontSize * ppu) / ppu;
}

size_t InputField::PositionAt(Vector2 screen) const {
    const Text* t = textComponent.Get();
    if (!t || !t->gameObject().parent()) return text_.size();
    DrawRect area;
    if (!UiLayout::ScreenRectOf(*t->gameObject().parent(), Camera::screenSize(), area)) return text_.size();
    const float ppu = UiLayout::CanvasScaleOf(t->gameObject(), Camera::screenSize());
    const float x = (screen.x - area.x) / ppu + scrollX_;
    // The boundary nearest the pointer.
    size_t best = 0;
    float bestDistance = std::abs(x);
    for (size_t p = Utf8::Next(text_, 0); p <= text_.size() && p > 0;) {
        const float d = std::abs(PrefixWidth(text_, p) - x);
        if (d < bestDistance) {
            bestDistance = d;
            best = p;
        }
        if (p == text_.size()) break;
        p = Utf8::Next(text_, p);
    }
    return best;
}

void InputField::PlaceImage(Image* image, float x, float width, float height, float y) const {
    auto* rt = dynamic_cast<RectTransform*>(&image->transform());
    if (!rt) return;
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    rt->pivot = {0, 0.5f};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {width, height};
}

void InputField::Refresh() {
    Text* t = textComponent.Get();
    const bool showCaret = focused_ && std::fmod(blinkClock_, 2 * caretBlinkSeconds) < caretBlinkSeconds;
    if (Image* c = caret.Get()) c->SetEnabled(showCaret && !HasSelection());
    if (!dirty_ || !t) return;
    dirty_ = false;

    const std::string& comp = focused_ ? composing_ : std::string();
    display_.assign(text_, 0, caret_);
    display_ += comp;
    display_.append(text_, caret_, std::string::npos);
    t->text = display_;
    if (Graphic* p = placeholder.Get()) p->SetEnabled(display_.empty());

    // Keep the caret inside the text area by moving the text left or right.
    Vector2 area{0, 0};
    if (GameObject* parent = t->gameObject().parent())
        UiLayout::LocalSizeOf(*parent, Camera::screenSize(), area);
    const size_t caretInDisplay = caret_ + comp.size();
    const float caretX = PrefixWidth(display_, caretInDisplay);
    const float full = PrefixWidth(display_, display_.size());
    const float margin = 2;
    if (caretX - scrollX_ > area.x - margin) scrollX_ = caretX - area.x + margin;
    if (caretX - scrollX_ < 0) scrollX_ = caretX;
    scrollX_ = std::clamp(scrollX_, 0.0f, std::max(0.0f, full - area.x + margin));
    if (auto* rt = dynamic_cast<RectTransform*>(&t->transform())) {
        rt->anchorMin = {0, 0};
        rt->anchorMax = {0, 1};
        rt->pivot = {0, 0.5f};
        rt->sizeDelta = {std::max(area.x, full + margin), 0};
        rt->anchoredPosition = {-scrollX_, 0};
    }
    t->alignment = TextAlignment::Left;

    const float lineHeight = t->fontSize * 1.15f;
    if (Image* c = caret.Get()) PlaceImage(c, caretX - scrollX_, 2, lineHeight, 0);
    if (Image* s = selectionHighlight.Get()) {
        s->SetEnabled(focused_ && HasSelection());
        const float a = PrefixWidth(display_, std::min(anchor_, caret_));
        const float b = PrefixWidth(display_, std::max(anchor_, caret_));
        PlaceImage(s, a - scrollX_, b - a, lineHeight, 0);
    }
    if (Image* u = compositionUnderline.Get()) {
        u->SetEnabled(!comp.empty());
        const float a = PrefixWidth(display_, caret_);
        PlaceImage(u, a - scrollX_, caretX - a, 2, -lineHeight / 2);
    }
    // The input method places its candidate window by the field.
    if (focused_ && Runtime::HasCurrent()) {
        DrawRect r;
        if (UiLayout::ScreenRectOf(gameObject(), Camera::screenSize(), r))
            InputSystem::Get().SetTextInputWanted(true, r.x, r.y, r.w, r.h);
    }
}

}  // namespace engine
