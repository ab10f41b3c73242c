#include "engine/runtime/Scene.h"
#include "scenes/Scenes.h"

namespace scenes {

void BuildGame(engine::Scene&) {}

}  // namespace scenes
