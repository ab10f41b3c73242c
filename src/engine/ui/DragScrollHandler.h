// What a component that is not a control takes from the pointer over its subtree: drags (beyond a few
// pixels, so that a press on a row still clicks) and wheel notches. A scroll view is one.
#pragma once

#include "engine/runtime/Math.h"

namespace engine {

class DragScrollHandler {
public:
    virtual ~DragScrollHandler() = default;
    // Screen pixels, origin bottom-left.
    virtual void OnBeginDrag(Vector2 screen) = 0;
    virtual void OnDragMove(Vector2 screen) = 0;
    virtual void OnEndDrag(Vector2 screen) = 0;
    // True when it used the notches (positive y = up).
    virtual bool OnWheel(Vector2 notches) = 0;
};

}  // namespace engine
