#include "engine/ui/UiLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Maps local interface units (y up) to canvas units: p -> offset + scale * p, per axis.
struct Affine {
    float ox = 0, oy = 0, sx = 1, sy = 1;
};

struct LocalRect {
    float x = 0, y = 0, w = 0, h = 0;
};

struct Frame {
    Affine xf;
    LocalRect rect;
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
    bool clipped = false;
    DrawRect clip;
};

// Places `rt` inside its parent's rect and returns its own frame (rect in the local space its children
// use, and the mapping of that space to canvas units).
Frame Place(const RectTransform& rt, const Frame& parent) {
    const LocalRect& p = parent.rect;
    const float ax0 = p.x + rt.anchorMin.x * p.w, ax1 = p.x + rt.anchorMax.x * p.w;
    const float ay0 = p.y + rt.anchorMin.y * p.h, ay1 = p.y + rt.anchorMax.y * p.h;
    const float w = (ax1 - ax0) + rt.sizeDelta.x;
    const float h = (ay1 - ay0) + rt.sizeDelta.y;
    // The pivot sits at the anchors' pivot-weighted reference point, moved by the anchored position.
    const float px = ax0 + (ax1 - ax0) * rt.pivot.x + rt.anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * rt.pivot.y + rt.anchoredPosition.y;
    Frame f = parent;
    f.rect = {px - rt.pivot.x * w, py - rt.pivot.y * h, w, h};
    // The element's scale acts around its pivot, on itself and on its children.
    const Vector3 k = rt.localScale();
    f.xf.sx = parent.xf.sx * k.x;
    f.xf.sy = parent.xf.sy * k.y;
    f.xf.ox = parent.xf.ox + parent.xf.sx * (px - k.x * px);
    f.xf.oy = parent.xf.oy + parent.xf.sy * (py - k.y * py);
    return f;
}

DrawRect ToScreen(const Frame& f, float canvasScale, float screenHeight) {
    const float x0 = f.xf.ox + f.xf.sx * f.rect.x;
    const float y0 = f.xf.oy + f.xf.sy * f.rect.y;
    float w = f.xf.sx * f.rect.w, h = f.xf.sy * f.rect.h;
    float left = x0, bottom = y0;
    if (w < 0) left += w, w = -w;
    if (h < 0) bottom += h, h = -h;
    return {left * canvasScale, screenHeight - (bottom + h) * canvasScale, w * canvasScale, h * canvasScale};
}

Frame RootFrame(const Canvas& canvas, Vector2 screen, float& scale) {
    scale = canvas.ScaleFactor(screen);
    if (scale <= 0) scale = 1;
    Frame root;
    root.rect = {0, 0, screen.x / scale, screen.y / scale};
    return root;
}

// The object's canvas group and mask applied to `f`, and its enabled graphics gathered in `graphics`,
// in one look at each component (this runs for every interface object every frame). A graphic is neither
// a group nor a mask, so most components cost one type check. Returns the number of graphics, or -1
// when there are more than `graphics` holds.
template <size_t N>
int ApplyGroupAndMask(const GameObject& obj, Frame& f, float scale, Vector2 screen, Graphic* (&graphics)[N]) {
    int count = 0;
    for (const auto& c : obj.components()) {
        if (!c->enabled()) continue;
        if (auto* graphic = dynamic_cast<Graphic*>(c.get())) {
            if (count >= 0 && static_cast<size_t>(count) < N)
                graphics[count++] = graphic;
            else
                count = -1;
        } else if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get())) {
            f.alpha *= group->alpha;
            f.interactable = f.interactable && group->interactable;
            f.blocks = f.blocks && group->blocksRaycasts;
        } else if (dynamic_cast<const RectMask*>(c.get())) {
            const DrawRect own = ToScreen(f, scale, screen.y);
            f.clip = f.clipped ? Intersect(f.clip, own) : own;
            f.clipped = true;
        }
    }
    return count;
}

void AddElement(Graphic* g, const Frame& f, float scale, Vector2 screen, std::vector<UiElement>& out) {
    UiElement& e = out.emplace_back();
    e.graphic = g;
    e.rect = ToScreen(f, scale, screen.y);
    e.alpha = f.alpha;
    e.pixelsPerUnit = scale * std::abs(f.xf.sy);
    e.interactable = f.interactable;
    e.blocksRaycasts = f.blocks;
    e.clipped = f.clipped;
    e.clip = f.clip;
}

void Walk(const GameObject& obj, const Frame& parent, float scale, Vector2 screen, bool isCanvasRoot,
          std::vector<UiElement>& out) {
    if (!obj.activeInHierarchy()) return;
    Frame f = parent;
    if (!isCanvasRoot)
        if (const auto* rt = dynamic_cast<const RectTransform*>(&obj.transform())) f = Place(*rt, parent);
    Graphic* graphics[8];
    const int count = ApplyGroupAndMask(obj, f, scale, screen, graphics);
    if (count >= 0) {
        for (int i = 0; i < count; ++i) AddElement(graphics[i], f, scale, screen, out);
    } else {
        for (const auto& c : obj.components())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->enabled())
                AddElement(g, f, scale, screen, out);
    }
    for (const auto& child : obj.children()) Walk(*child, f, scale, screen, false, out);
}

// An object's own canvas: the first canvas component of the object, when it is enabled.
const Canvas* OwnCanvas(const GameObject& obj) {
    const Canvas* canvas = obj.GetComponent<Canvas>();
    return canvas && canvas->enabled() ? canvas : nullptr;
}

// The canvases laid out on their own: enabled, the first canvas of an active object of one of these
// scenes, and under no other such canvas (a canvas inside a canvas is laid out as part of the outer one).
bool IsOuterCanvas(const Canvas& canvas, const Scene& active, const Scene& persistent) {
    const GameObject& obj = canvas.gameObject();
    if (!obj.activeInHierarchy() || (obj.scene() != &active && obj.scene() != &persistent)) return false;
    if (OwnCanvas(obj) != &canvas) return false;
    for (const GameObject* o = obj.parent(); o; o = o->parent())
        if (OwnCanvas(*o)) return false;
    return true;
}

// Where an object stands in a depth-first walk of the scenes (the active scene first): its scene, then
// its index among the roots and the children on the way down. Fills `path` root first; its length.
int ScenePath(const GameObject& obj, const Scene& active, int (&path)[65]) {
    const GameObject* chain[64];
    int depth = 0;
    for (const GameObject* o = &obj; o && depth < 64; o = o->parent()) chain[depth++] = o;
    int n = 0;
    path[n++] = obj.scene() == &active ? 0 : 1;
    for (int i = depth - 1; i >= 0; --i) {
        const GameObject* parent = chain[i]->parent();
        const auto& siblings = parent ? parent->children() : chain[i]->scene()->rootObjects();
        int index = 0;
        while (index < static_cast<int>(siblings.size()) &&
               siblings[static_cast<size_t>(index)].get() != chain[i])
            ++index;
        path[n++] = index;
    }
    return n;
}

bool ComesFirstInScenes(const Canvas& a, const Canvas& b, const Scene& active) {
    int pathA[65], pathB[65];
    const int lengthA = ScenePath(a.gameObject(), active, pathA);
    const int lengthB = ScenePath(b.gameObject(), active, pathB);
    return std::lexicographical_compare(pathA, pathA + lengthA, pathB, pathB + lengthB);
}

// The frame of `obj` (walked down from its canvas) and the canvas scale; false when under no canvas.
bool FrameOf(const GameObject& obj, Vector2 screenPixels, Frame& out, float& scale) {
    const GameObject* chain[64];
    int n = 0;
    const GameObject* canvasObj = nullptr;
    for (const GameObject* o = &obj; o; o = o->parent()) {
        if (o->GetComponent<Canvas>()) {
            canvasObj = o;
            break;
        }
        if (n == 64) return false;
        chain[n++] = o;
    }
    if (!canvasObj) return false;
    Frame f = RootFrame(*canvasObj->GetComponent<Canvas>(), screenPixels, scale);
    for (int i = n - 1; i >= 0; --i)
        if (const auto* rt = dynamic_cast<const RectTransform*>(&chain[i]->transform())) f = Place(*rt, f);
    out = f;
    return true;
}

}  // namespace

DrawRect Intersect(const DrawRect& a, const DrawRect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool UiElement::Visible() const {
    if (!clipped) return true;
    const DrawRect r = Intersect(rect, clip);
    return r.w > 0 && r.h > 0;
}

bool UiLayout::LocalSizeOf(const GameObject& obj, Vector2 screenPixels, Vector2& out) {
    Frame f;
    float scale = 1;
    if (!FrameOf(obj, screenPixels, f, scale)) return false;
    out = {f.rect.w, f.rect.h};
    return true;
}

float UiLayout::CanvasScaleOf(const GameObject& obj, Vector2 screenPixels) {
    for (const GameObject* o = &obj; o; o = o->parent())
        if (const auto* canvas = o->GetComponent<Canvas>()) {
            const float s = canvas->ScaleFactor(screenPixels);
            return s > 0 ? s : 1;
        }
    return 1;
}

void UiLayout::CollectCanvases(std::vector<Canvas*>& out) {
    if (!Runtime::HasCurrent()) return;
    Runtime& rt = Runtime::Current();
    const Scene& active = rt.activeScene();
    const Scene& persistent = rt.persistentScene();
    // In scene order, as a walk of the scenes would meet them (insertion: there are only a handful).
    const size_t first = out.size();
    for (Canvas* canvas : Canvas::All()) {
        if (!canvas->enabled() || !IsOuterCanvas(*canvas, active, persistent)) continue;
        out.push_back(canvas);
        for (size_t i = out.size() - 1; i > first && ComesFirstInScenes(*out[i], *out[i - 1], active); --i)
            std::swap(out[i], out[i - 1]);
    }
}

void UiLayout::SortCanvases(std::vector<Canvas*>& canvases) {
    // Insertion sort: stable, allocation-free, and there are only a handful of canvases.
    for (size_t i = 1; i < canvases.size(); ++i) {
        Canvas* c = canvases[i];
        size_t j = i;
        while (j > 0 && canvases[j - 1]->sortingOrder > c->sortingOrder) {
            canvases[j] = canvases[j - 1];
            --j;
        }
        canvases[j] = c;
    }
}

void UiLayout::Collect(Canvas& canvas, Vector2 screenPixels, std::vector<UiElement>& out) {
    float scale = 1;
    Frame root = RootFrame(canvas, screenPixels, scale);
    Walk(canvas.gameObject(), root, scale, screenPixels, true, out);
}

void UiLayout::CollectAll(Vector2 screenPixels, std::vector<Canvas*>& canvasScratch,
                          std::vector<UiElement>& out) {
    canvasScratch.clear();
    CollectCanvases(canvasScratch);
    SortCanvases(canvasScratch);
    for (Canvas* c : canvasScratch) Collect(*c, screenPixels, out);
}

bool UiLayout::ScreenRectOf(const GameObject& obj, Vector2 screenPixels, DrawRect& out) {
    Frame f;
    float scale = 1;
    if (!FrameOf(obj, screenPixels, f, scale)) return false;
    out = ToScreen(f, scale, screenPixels.y);
    return true;
}

}  // namespace engine
