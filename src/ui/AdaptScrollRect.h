// The scroll view of its object, found on creation. Phones leave it as it is; on the desktop its wheel
// scrolls `desktopScrollSensitivity` interface units a notch.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class ScrollRect;
}

class AdaptScrollRect : public engine::Component {
public:
    // Authored.
    float desktopScrollSensitivity = 60;

    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::ScrollRect> scrollRect_;
};
