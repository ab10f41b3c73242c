// Removes its object when it starts on Android (buttons of services the Android build lacks).
#pragma once

#include "engine/runtime/Component.h"

class HideAndroid : public engine::Component {
public:
    void Start() override;
};
