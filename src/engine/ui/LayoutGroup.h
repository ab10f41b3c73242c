// Places the active children of its object in a column (VerticalLayoutGroup) or a row
// (HorizontalLayoutGroup): inside the padding, `spacing` apart, aligned by `childAlignment`. Where it
// controls a child's size on an axis it sizes the child from its LayoutElement: preferred sizes first,
// shrunk towards the minimums when space is short, the space left over shared by the flexible values
// (every child counts as flexible on an axis the group force-expands). It can also fit its own size to
// its children (a scroll view's content). Children hang from the group's top-left corner.
//
// The layout runs when the children change (one is added, removed, shown or hidden), when the group's own
// size changes or after SetDirty, never every frame.
#pragma once

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class RectTransform;

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

enum class ChildAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    float spacing = 0;
    ChildAlignment childAlignment = ChildAlignment::UpperLeft;
    bool childControlWidth = true, childControlHeight = true;
    bool childForceExpandWidth = true, childForceExpandHeight = true;
    // Sets the group's own size on that axis to what its children need (padding included).
    bool fitWidthToContent = false, fitHeightToContent = false;

    void SetDirty() { dirty_ = true; }
    // Lays out now when something changed since the last layout.
    void RebuildIfDirty();
    // Lays out now.
    void Rebuild();
    // Times the children have been laid out (benchmarks and tests watch it).
    int rebuildCount() const { return rebuilds_; }

    void Start() override;
    void LateUpdate() override;

protected:
    explicit LayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    struct Item {
        RectTransform* rect;
        float min[2], preferred[2], flexible[2];
    };
    bool Changed();
    void Gather();
    void Measure(Item& item) const;
    // Sizes along one axis: the main axis shares the space, the cross axis gives each child its own.
    void SizeMainAxis(int axis, float available, std::vector<float>& out) const;
    float CrossSize(const Item& item, int axis, float available) const;

    bool vertical_;
    bool dirty_ = true;
    int rebuilds_ = 0;
    size_t lastChildCount_ = 0;
    Vector2 lastSize_{-1, -1};
    std::vector<Item> items_;
    std::vector<float> sizes_;
};

}  // namespace engine
