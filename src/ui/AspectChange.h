// Base of the corrections that tell two screen shapes apart. At the start it decides once: a 4:3 screen
// runs Resolve43, a notched or ultra-wide one runs ResolveIphoneNotch, any other shape neither.
#pragma once

#include "engine/runtime/Component.h"

class AspectChange : public engine::Component {
public:
    void Start() override;
    virtual void Resolve43() {}
    virtual void ResolveIphoneNotch() {}
};
