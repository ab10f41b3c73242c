// Plays its sound on every click of the button on its own object.
#pragma once

#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "ui/SFXPlay.h"

class SFXButtonPlay : public SFXPlay {
public:
    engine::Ref<engine::Button> button;  // found on the own object when created

    void Awake() override;
    void Start() override;
};
