// The menu's top bar: a plain holder of its controls (level, level progress, name, gem balance and the
// settings button), filled by the menu controller. The settings button raises "settingsButtonEvent";
// whatever opens the settings listens to that channel.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class TopBarPanel : public engine::Component {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Image> levelProgress;  // filled 0..1: progress within the level
    engine::Ref<engine::Text> playerNameText;
    engine::Ref<engine::GameObject> gemGroup;
    engine::Ref<engine::Text> gemAmountText;
    engine::Ref<engine::Button> buttonSetting;
};
