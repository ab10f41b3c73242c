#include "kit/StarGlyphs.h"

#include "engine/ui/Text.h"

namespace scenes {

void StarGlyphs::Update() {
    engine::Text* from = source.Get();
    engine::Text* to = target.Get();
    if (!from || !to) return;
    std::string stars;
    for (char c : from->text) stars += c == 't' ? "★" : std::string(1, c);
    if (to->text != stars) to->text = std::move(stars);
}

}  // namespace scenes
