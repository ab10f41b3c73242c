// Labels a lane with the key bound to its action (rebinding included), e.g. "D". It hides its own
// object when it starts; the label keeps the key's name for when it is shown.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
class InputAction;
}  // namespace engine

class KeyUI : public engine::Component {
public:
    engine::InputAction* keyAction = nullptr;    // borrowed: owned by the scene's controls
    engine::Ref<engine::GameObject> keyLabel;    // an object with a Text

    void Start() override;
};
