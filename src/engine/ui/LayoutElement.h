// What a child asks of the layout group it is in, per axis: a minimum, a preferred size and a share of
// the space left over (flexible); a negative value means "not set". `ignoreLayout` keeps the child out of
// the group. Changing a value at run time takes effect after MarkLayoutDirty.
#pragma once

#include "engine/runtime/Component.h"

namespace engine {

class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    // Tells the group this object is in to lay its children out again.
    void MarkLayoutDirty();
};

}  // namespace engine
