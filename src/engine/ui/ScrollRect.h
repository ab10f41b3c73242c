// A scroll view: its content rectangle moves inside a viewport (which clips it with a RectMask) by the
// mouse wheel, by dragging with inertia, past the ends with an elastic pull back, by its scroll bars, and
// to bring a child into view (keyboard navigation does so for the selected control). The content hangs
// from the viewport's top-left corner: `content.anchoredPosition.y` is how far it is scrolled down
// (0 = top), `-anchoredPosition.x` how far right. Pair it with a layout group on the content that fits its
// height to the rows.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "engine/ui/DragScrollHandler.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class GameObject;
class RectTransform;
class Scrollbar;

enum class ScrollMovement { Unrestricted, Elastic, Clamped };

class ScrollRect : public Component, public DragScrollHandler {
public:
    Ref<GameObject> content;   // an object with a rect transform
    Ref<GameObject> viewport;  // null = this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    ScrollMovement movementType = ScrollMovement::Elastic;
    float elasticity = 0.1f;  // seconds an overshoot takes to spring most of the way back
    bool inertia = true;
    float decelerationRate = 0.135f;  // share of the speed kept after a second of coasting
    float scrollSensitivity = 60;     // interface units per wheel notch
    Ref<Scrollbar> verticalScrollbar;
    Ref<Scrollbar> horizontalScrollbar;
    UiEvent<Vector2> onValueChanged;  // the normalised position

    // 0..1 per axis: x 0 = left, y 1 = top (as the scroll bars show it).
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    void SetVerticalNormalizedPosition(float y);
    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    // How far the content can move (interface units), per axis; zero when it fits.
    Vector2 ScrollRange() const;
    // Moves the content, clamped, so that `child` (anywhere under the content) is fully in view with
    // `marginPixels` of screen around it on every side; a child taller or wider than the view shows its
    // top or left edge.
    void ScrollIntoView(const GameObject& child, float marginPixels);
    // The same with room for the keyboard's selection outline, which is drawn just outside a control and
    // clipped by the viewport like the rows: the outline's width and a pixel beside it.
    void ScrollIntoView(const GameObject& child);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    void OnBeginDrag(Vector2 screen) override;
    void OnDragMove(Vector2 screen) override;
    void OnEndDrag(Vector2 screen) override;
    bool OnWheel(Vector2 notches) override;

private:
    void EnsureLayout();
    RectTransform* ContentRect() const;
    Vector2 ViewSize() const;
    Vector2 ContentSize() const;
    // The content position for a scroll offset: y down from the top, x right from the left.
    Vector2 Offset() const;
    void SetOffset(Vector2 offset);
    Vector2 ClampOffset(Vector2 offset) const;
    // Past an end while dragging: the overshoot shrinks the further it goes.
    static float RubberBand(float overshoot, float viewSize);
    void UpdateScrollbars();
    float PixelsPerUnit() const;

    bool dragging_ = false;
    Vector2 dragStartScreen_;
    Vector2 dragStartOffset_;
    Vector2 velocity_;  // interface units per second, of the offset
    Vector2 lastOffset_;
    Vector2 lastContentSize_;  // rows added or removed change the handle even where nothing scrolls
    bool counted_ = false;
    bool updatingBars_ = false;
};

}  // namespace engine
