#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"

namespace engine {
namespace {

float Get(const Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

void Set(Vector2& v, int axis, float value) {
    (axis == 0 ? v.x : v.y) = value;
}

// Where along an axis the children sit in the space they leave free: 0 start, 0.5 middle, 1 end.
float AlignmentFraction(ChildAlignment a, int axis) {
    const int i = static_cast<int>(a);
    return static_cast<float>(axis == 0 ? i % 3 : i / 3) * 0.5f;
}

}  // namespace

void LayoutGroup::Start() {
    items_.reserve(gameObject().children().size() + 8);
    RebuildIfDirty();
}

void LayoutGroup::LateUpdate() {
    RebuildIfDirty();
}

bool LayoutGroup::Changed() {
    size_t active = 0;
    for (const auto& child : gameObject().children())
        if (child->activeSelf()) ++active;
    Vector2 size;
    UiLayout::LocalSizeOf(gameObject(), Camera::screenSize(), size);
    const bool changed = active != lastChildCount_ || size.x != lastSize_.x || size.y != lastSize_.y;
    lastChildCount_ = active;
    lastSize_ = size;
    return changed;
}

void LayoutGroup::RebuildIfDirty() {
    if (Changed() || dirty_) Rebuild();
}

void LayoutGroup::Measure(Item& item) const {
    const LayoutElement* le = item.rect->gameObject().GetComponent<LayoutElement>();
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    for (int axis = 0; axis < 2; ++axis) {
        if (!control[axis]) {
            // An uncontrolled child keeps its own size.
            const float own = Get(item.rect->sizeDelta, axis);
            item.min[axis] = item.preferred[axis] = own;
            item.flexible[axis] = 0;
            continue;
        }
        float mn = le ? (axis == 0 ? le->minWidth : le->minHeight) : -1;
        float pref = le ? (axis == 0 ? le->preferredWidth : le->preferredHeight) : -1;
        float flex = le ? (axis == 0 ? le->flexibleWidth : le->flexibleHeight) : -1;
        mn = std::max(0.0f, mn);
        pref = std::max(mn, pref);
        flex = std::max(flex, expand[axis] ? 1.0f : 0.0f);
        item.min[axis] = mn;
        item.preferred[axis] = pref;
        item.flexible[axis] = flex;
    }
}

void LayoutGroup::Gather() {
    items_.clear();
    for (const auto& child : gameObject().children()) {
        if (!child->activeSelf()) continue;
        auto* rt = dynamic_cast<RectTransform*>(&child->transform());
        if (!rt) continue;
        if (const auto* le = child->GetComponent<LayoutElement>(); le && le->ignoreLayout) continue;
        Item item{rt, {}, {}, {}};
        Measure(item);
        items_.push_back(item);
    }
}

void LayoutGroup::SizeMainAxis(int axis, float available, std::vector<float>& out) const {
    out.clear();
    float sumMin = 0, sumPref = 0, sumFlex = 0;
    for (const Item& it : items_) {
        sumMin += it.min[axis];
        sumPref += it.preferred[axis];
        sumFlex += it.flexible[axis];
    }
    for (const Item& it : items_) {
        float s = it.preferred[axis];
        if (available < sumPref) {
            const float t =
                sumPref > sumMin ? std::clamp((available - sumMin) / (sumPref - sumMin), 0.0f, 1.0f) : 1;
            s = it.min[axis] + (it.preferred[axis] - it.min[axis]) * t;
        } else if (sumFlex > 0) {
            s += (available - sumPref) * it.flexible[axis] / sumFlex;
        }
        out.push_back(s);
    }
}

float LayoutGroup::CrossSize(const Item& it, int axis, float available) const {
    if (it.flexible[axis] > 0) return std::max(it.min[axis], available);
    return std::max(it.min[axis], std::min(it.preferred[axis], available));
}

void LayoutGroup::Rebuild() {
    dirty_ = false;
    ++rebuilds_;
    Gather();
    auto* own = dynamic_cast<RectTransform*>(&transform());
    if (!own) return;
    const int main = vertical_ ? 1 : 0, cross = 1 - main;
    const float padMain[2] = {vertical_ ? padding.top : padding.left,
                              vertical_ ? padding.bottom : padding.right};
    const float padCross[2] = {vertical_ ? padding.left : padding.top,
                               vertical_ ? padding.right : padding.bottom};
    const float gaps = items_.empty() ? 0 : spacing * static_cast<float>(items_.size() - 1);

    Vector2 size;
    UiLayout::LocalSizeOf(gameObject(), Camera::screenSize(), size);
    // Fitting the group to its children: each gets its preferred size on that axis.
    float needMain = padMain[0] + padMain[1] + gaps, needCross = 0;
    for (const Item& it : items_) {
        needMain += it.preferred[main];
        needCross = std::max(needCross, it.preferred[cross]);
    }
    needCross += padCross[0] + padCross[1];
    const bool fit[2] = {fitWidthToContent, fitHeightToContent};
    for (int axis = 0; axis < 2; ++axis) {
        if (!fit[axis]) continue;
        const float want = axis == main ? needMain : needCross;
        // The size delta adds to the anchors' span, which is the current size minus the old delta.
        const float span = Get(size, axis) - Get(own->sizeDelta, axis);
        Set(own->sizeDelta, axis, want - span);
        Set(size, axis, want);
    }

    const float innerMain = Get(size, main) - padMain[0] - padMain[1];
    const float innerCross = Get(size, cross) - padCross[0] - padCross[1];
    SizeMainAxis(main, innerMain - gaps, sizes_);
    float used = gaps;
    for (float s : sizes_) used += s;
    const float alignMain = AlignmentFraction(childAlignment, main);
    const float alignCross = AlignmentFraction(childAlignment, cross);
    // Offsets from the group's top-left corner, growing rightwards and downwards.
    float along = padMain[0] + std::max(0.0f, innerMain - used) * alignMain;
    for (size_t i = 0; i < items_.size(); ++i) {
        RectTransform& rt = *items_[i].rect;
        const float sMain = sizes_[i];
        const float sCross = CrossSize(items_[i], cross, innerCross);
        const float at = padCross[0] + (innerCross - sCross) * alignCross;
        const float x = vertical_ ? at : along, y = vertical_ ? along : at;
        const float w = vertical_ ? sCross : sMain, h = vertical_ ? sMain : sCross;
        rt.anchorMin = {0, 1};
        rt.anchorMax = {0, 1};
        rt.sizeDelta = {w, h};
        rt.anchoredPosition = {x + rt.pivot.x * w, -(y + (1 - rt.pivot.y) * h)};
        along += sMain + spacing;
    }
    lastSize_ = size;
}

}  // namespace engine
