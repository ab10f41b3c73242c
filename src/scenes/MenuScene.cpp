#include "engine/runtime/Scene.h"
#include "scenes/Scenes.h"

namespace scenes {

void BuildMenu(engine::Scene&) {}

}  // namespace scenes
