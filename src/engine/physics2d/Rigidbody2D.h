// Marks an object as a 2D physics body. Every body is kinematic here: it moves only when its transform is
// set, never by forces, so the marker has no settings. Triggers do not need one; it documents intent and
// keeps authored scenes explicit.
#pragma once

#include "engine/runtime/Component.h"

namespace engine {

class Rigidbody2D : public Component {};

}  // namespace engine
