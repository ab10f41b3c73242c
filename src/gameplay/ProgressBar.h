// The play's progress marker: every frame its local x is startX + (endX − startX) × progress, with the
// shared progress clamped to 0 to 1; y and z stay as authored. On an interface object the local x is the
// anchored x.
#pragma once

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"

class ProgressBar : public engine::Component {
public:
    // Authored.
    Quillon::SO::FloatReference trackProgress;
    float startX = 0, endX = 0;  // local x positions

    void Update() override;
    float XFor(float progress) const;
};
