// A single-line text field. Selecting it (a click, or keyboard navigation) starts the editing: the
// platform's text input (and its input method) runs only while a field is being edited, committed text is
// inserted at the caret, the input method's composition shows in place, underlined. Keys: Backspace and
// Delete, Left/Right (Ctrl: by word), Home/End, Shift with any of them selects, Ctrl+A, Ctrl+C/X/V through
// the clipboard; the mouse places the caret and drags a selection. Enter raises onSubmit once and ends
// the editing (onEndEdit); so does leaving the field. UTF-8 throughout; `characterLimit` counts code
// points. Newlines and control characters never enter the text.
//
// Authoring: the text label sits in a text area (a child of the field with a RectMask, which clips it);
// the caret, the selection highlight and the composition underline are images in the same text area.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/Key.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class Image;
class InputSystem;
class Text;
struct InputEvent;

class InputField : public Selectable {
public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;  // shown while the text is empty and nothing is being composed
    Ref<Image> caret;
    Ref<Image> selectionHighlight;
    Ref<Image> compositionUnderline;
    int characterLimit = 0;  // code points; 0 = no limit
    float caretBlinkSeconds = 0.53f;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onSubmit;
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to the limit, control characters dropped), caret at its end.
    void SetText(std::string_view text, bool notify = true);
    bool isFocused() const { return focused_; }
    // Byte offsets into the text, on code-point boundaries.
    size_t caretPosition() const { return caret_; }
    size_t selectionAnchor() const { return anchor_; }
    std::string SelectedText() const;
    void SetSelection(size_t anchor, size_t caret);

    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnSubmit() override;
    void OnPointerDown(Vector2 screen) override;
    void OnDrag(Vector2 screen) override;
    bool capturesKeyboard() const override { return focused_; }
    bool handlesDrag() const override { return true; }

private:
    void HandleKey(Key key, const InputSystem& input);
    void Insert(std::string_view utf8);
    void DeleteSelection();
    void MoveCaret(size_t to, bool extend);
    void Changed();
    void Submit();
    void Refresh();
    void PlaceImage(Image* image, float x, float width, float height, float y) const;
    float PrefixWidth(std::string_view display, size_t bytes) const;
    size_t PositionAt(Vector2 screen) const;
    bool HasSelection() const { return anchor_ != caret_; }

    std::string text_;
    std::string display_;  // the text with the composition at the caret
    size_t caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    bool dirty_ = true;
    float blinkClock_ = 0;
    float scrollX_ = 0;  // interface units the text is moved left so the caret shows
    bool submittedThisFrame_ = false;
    int64_t activatedFrame_ = -1;
    std::string composing_;  // what the visuals last showed of the composition
};

}  // namespace engine
