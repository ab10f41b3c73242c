// Where the keys were before a screen over the menu opened (the button that opened it), so that closing
// the screen gives the selection back there, drawn as it was, instead of leaving a keyboard player with
// no selection. Remember when the screen opens, Restore once it has closed (its window inactive: until
// then its backdrop keeps the controls behind it out of reach).
#pragma once

#include "engine/runtime/Object.h"

namespace engine {
class Selectable;
}

class OpenerSelection {
public:
    void Remember();
    // Selects the remembered control again, when it is still there and can take the selection.
    void Restore();

private:
    engine::Ref<engine::Selectable> opener_;
    bool shown_ = false;
};
