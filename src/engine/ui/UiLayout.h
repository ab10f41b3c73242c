// Lays out every active canvas the way it is drawn: rect transforms (anchors, pivot, anchored position,
// size, scale, nested), canvas scaling and canvas-group alpha. The renderer draws the elements in the
// order given (back to front); the pointer hit test walks them from the front. Allocation-free once the
// output vector has grown.
#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/runtime/Math.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;

struct UiElement {
    Graphic* graphic = nullptr;
    DrawRect rect;               // screen pixels, y down
    float alpha = 1;             // product of the canvas groups above (the graphic's own colour not included)
    float pixelsPerUnit = 1;     // vertical screen pixels per interface unit here (canvas and rect scales)
    bool interactable = true;    // every canvas group above is interactable
    bool blocksRaycasts = true;  // every canvas group above blocks raycasts
    // Under a RectMask: only the part inside `clip` (screen pixels) is drawn or hit.
    bool clipped = false;
    DrawRect clip;
    // Whether any of it shows (always true when not clipped).
    bool Visible() const;
    // Whether a point (screen pixels, y down) hits it: inside its rect and its clip.
    bool Hit(float x, float y) const { return rect.Contains(x, y) && (!clipped || clip.Contains(x, y)); }
};

// The overlap of two rectangles (zero size when they do not meet).
DrawRect Intersect(const DrawRect& a, const DrawRect& b);

class UiLayout {
public:
    // Every active canvas of the active and persistent scenes, in sorting order.
    static void CollectCanvases(std::vector<Canvas*>& out);
    // Canvases sorted by sorting order, ties in scene order (the vector is sorted in place).
    static void SortCanvases(std::vector<Canvas*>& canvases);
    // Appends the enabled graphics under `canvas`, back to front.
    static void Collect(Canvas& canvas, Vector2 screenPixels, std::vector<UiElement>& out);
    // Every canvas, in drawing order.
    static void CollectAll(Vector2 screenPixels, std::vector<Canvas*>& canvasScratch,
                           std::vector<UiElement>& out);
    // The screen rectangle of an object inside a canvas; false when it is under no canvas.
    static bool ScreenRectOf(const GameObject& obj, Vector2 screenPixels, DrawRect& out);
    // The size of an object's rectangle in its own interface units (what a layout group divides among
    // its children); false when it is under no canvas.
    static bool LocalSizeOf(const GameObject& obj, Vector2 screenPixels, Vector2& out);
    // Screen pixels per interface unit of the canvas the object is under (1 when none).
    static float CanvasScaleOf(const GameObject& obj, Vector2 screenPixels);
};

}  // namespace engine
