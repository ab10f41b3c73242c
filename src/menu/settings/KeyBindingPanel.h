// The key-binding screen: one row per lane, labelled with the localized lane word and its number (in the
// current language, following a change).
#pragma once

#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "ui/LanguageFollower.h"
#include "menu/settings/KeyboardPanel.h"

namespace engine {
class GameObject;
}

class KeyBindingPanel : public KeyboardPanel {
public:
    std::vector<engine::Ref<engine::GameObject>> lanes;  // the rows' objects, in lane order

    void Start() override;
    void OnDestroy() override;
    // The label of lane row `index` (from 0): "Lane 1".
    static std::string LaneLabel(int index);

private:
    void DrawLabels();
    LanguageFollower language_;
};
