// Marks an object as a 2D physics body. Every body is kinematic here: it moves only when its transform is
// set, never by forces. Triggers do not need one; it documents intent and keeps authored scenes explicit.
#pragma once

#include "engine/runtime/Component.h"

namespace engine {

enum class RigidbodyType2D { Kinematic };

class Rigidbody2D : public Component {
public:
    RigidbodyType2D bodyType = RigidbodyType2D::Kinematic;
};

}  // namespace engine
