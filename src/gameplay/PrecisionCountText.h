// One judgement count (perfect, good, fair or missed) in decimal, refreshed each time the label is
// enabled: the pause overlay shows the counts as they stand when it opens.
#pragma once

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"

namespace engine {
class Text;
}

class PrecisionCountText : public engine::Component {
public:
    // Authored: one of the shared counts.
    Quillon::SO::IntReference precision;

    void Awake() override;
    void OnEnable() override;

private:
    engine::Text* text_ = nullptr;
};
