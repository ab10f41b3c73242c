// Draws a difficulty text ("t " per star, the letter the list's star font turns into a star) with the
// star glyph of the interface's own font: it mirrors its source label into its own label.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class Text;
}

namespace scenes {

class StarGlyphs : public engine::Component {
public:
    engine::Ref<engine::Text> source;  // hidden; holds the "t t t " text
    engine::Ref<engine::Text> target;  // shown

    void Update() override;
};

}  // namespace scenes
