// The shop screen: a main panel holding the tab container (bundles, gems); it adds no behaviour.
#pragma once

#include "engine/runtime/Object.h"
#include "ui/MainPanel.h"

namespace engine {
class GameObject;
}

class ShopPanel : public MainPanel {
public:
    engine::Ref<engine::GameObject> tabContainer;  // authored
};
