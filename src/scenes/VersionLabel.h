// The version label every interface scene shows in its bottom-right corner.
#pragma once

namespace engine {
class GameObject;
}

namespace scenes {

// Adds the version label (the "version" element of the interface layout) to `canvas`.
void AddVersionLabel(engine::GameObject* canvas);

}  // namespace scenes
