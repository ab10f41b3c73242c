// Plays its sound reference on request (a panel's close, the splash's click, a popup's open).
#pragma once

#include "engine/runtime/Component.h"
#include "ui/SFX.h"

class SFXPlay : public engine::Component {
public:
    SFX sfxToPlay;  // authored

    void Awake() override {}
    void Start() override {}
    virtual void Play();
};
