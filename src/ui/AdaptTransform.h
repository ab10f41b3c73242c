// On a screen that is not wide, its object is moved by an authored offset: in world units, or for an
// interface element in its canvas's units (added to its anchored position).
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

class AdaptTransform : public engine::Component {
public:
    // Authored.
    engine::Vector3 ratio43Offset{};
    engine::Vector3 desktopOffset{};  // the desktop counterpart; not applied on phone screens

    void Start() override;
};
