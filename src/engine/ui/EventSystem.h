// The pointer's way into the interface. Each frame, after input is applied, it hit-tests the mouse and
// every touch against the laid-out canvases and sends enter/exit, down, drag, up and click to the topmost
// control (Selectable) under each pointer. Raycast answers the topmost raycast target at a point.
#pragma once

#include <array>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/RuntimeService.h"
#include "engine/ui/UiLayout.h"

namespace engine {

class Canvas;
class Graphic;
class Selectable;

class EventSystem : public RuntimeService {
public:
    static constexpr int MAX_POINTERS = 16;

    EventSystem();
    // The service of the current runtime (created on first use, after the input service).
    static EventSystem& Get();

    // The topmost graphic with raycastTarget under `screen` (pixels, origin bottom-left, as input gives
    // them), skipping subtrees whose canvas group does not block raycasts; null when none.
    Graphic* Raycast(Vector2 screen);
    // The control that would receive a press at `screen`: the nearest Selectable at or above the topmost
    // hit graphic, when it and its canvas groups are interactable; null otherwise.
    Selectable* SelectableAt(Vector2 screen);

    // Controls that are enabled (Selectable registers itself).
    void Register(Selectable* s);
    void Unregister(Selectable* s);
    const std::vector<Selectable*>& selectables() const { return selectables_; }

    void BeforeUpdate() override;

private:
    void Layout();
    const UiElement* HitElement(Vector2 screen) const;
    struct Pointer {
        int fingerId = -1;
        Ref<Selectable> pressed;
    };
    std::vector<Selectable*> selectables_;
    std::vector<Canvas*> canvases_;
    std::vector<UiElement> elements_;
    std::array<Pointer, MAX_POINTERS> pointers_{};
    Ref<Selectable> hovered_;
    bool laidOut_ = false;
};

}  // namespace engine
