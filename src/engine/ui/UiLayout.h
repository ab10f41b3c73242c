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
};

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
};

}  // namespace engine
