#include "engine/runtime/Scene.h"
#include "scenes/Scenes.h"

namespace scenes {

void BuildIntro(engine::Scene&) {
    // The shell is created with the first scene; a shell created when one exists never replaces it.
    CreateGameManager();
}

}  // namespace scenes
