// On a screen that is not wide, its object is moved to an authored world position.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

class AspectTransform : public engine::Component {
public:
    // Authored.
    engine::Vector3 correctedPosition{};
    engine::Vector3 desktopOffset{};  // the desktop counterpart; not applied on phone screens

    void Start() override;
};
