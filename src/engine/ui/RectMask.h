// Clips its object's subtree to the object's rectangle: nothing under it is drawn or hit outside it
// (a scroll view's viewport, a text field's text area).
#pragma once

#include "engine/runtime/Component.h"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
