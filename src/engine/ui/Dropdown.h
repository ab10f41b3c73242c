// A choice among options: closed, a caption shows the chosen option (text and optional picture);
// opened, a list of every option drawn above the rest of the screen, chosen with a click, the keys
// (Up/Down move, Enter chooses, Escape closes) or the pad, scrolled with the wheel. A click outside the
// list closes it. The wheel over the closed control steps through the options. The list always opens
// inside the screen: below the control, or above it when there is more room there, its height cut to the
// room there is.
//
// Authoring: `list` is a hidden object with a ScrollRect whose content has a vertical layout group;
// `itemFactory` builds one row under the content (a Button with a Text below it, optionally a child
// Image named "Image" for the option's picture and a graphic named "Checkmark" shown on the chosen row).
// Rows are built once per set of options and reused.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Button;
class GameObject;
class Image;
class ScrollRect;
class Text;

struct DropdownOption {
    std::string text;
    SpriteRef image;
};

class Dropdown : public Selectable {
public:
    Ref<Text> captionText;
    Ref<Image> captionImage;
    Ref<GameObject> list;
    Ref<ScrollRect> listScroll;
    std::function<GameObject*(GameObject* content)> itemFactory;
    float maxListHeight = 400;  // interface units
    UiEvent<int> onValueChanged;

    const std::vector<DropdownOption>& options() const { return options_; }
    void SetOptions(std::vector<DropdownOption> options);
    void AddOption(DropdownOption option);
    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when it changes and `notify` is true.
    void SetValue(int v, bool notify = true);
    bool isOpen() const { return open_; }
    void Show();
    void Hide();
    // The rows of the open list, one per option (for tests and navigation).
    const std::vector<Ref<Button>>& rows() const { return rows_; }

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick() override;
    void OnSubmit() override;
    void OnCancel() override;
    bool OnScroll(Vector2 notches) override;

private:
    void RefreshCaption();
    void BuildRows();
    void PlaceList();
    void Choose(int index);
    GameObject* CanvasRoot() const;

    std::vector<DropdownOption> options_;
    std::vector<Ref<Button>> rows_;
    Ref<GameObject> blocker_;
    int value_ = 0;
    bool open_ = false;
    bool rowsDirty_ = true;
};

}  // namespace engine
