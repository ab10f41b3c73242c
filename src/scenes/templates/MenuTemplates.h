// The menu's screens and templates, placed from assets/ui/menu.json: the top bar, the world list and
// its card template, the track list with its row template and the detail beside it, and the results
// screen. Each builder creates the objects under `canvas` and returns the component with its fields set.
#pragma once

#include "kit/HudLayout.h"

namespace engine {
class GameObject;
}

class AssetLoader;
class ConclusionPanel;
class TimingHistogram;
class TopBarPanel;
class TrackListPanel;
class WorldPanel;

namespace scenes {

struct MenuTemplates {
    // The shipped layout of the menu, read once.
    static const HudLayout& Layout();

    static TopBarPanel* BuildTopBar(engine::GameObject* canvas);
    static WorldPanel* BuildWorldPanel(engine::GameObject* canvas, AssetLoader* loader);
    // The track list with the detail area (reached as `trackDetailGroup`).
    static TrackListPanel* BuildTrackListPanel(engine::GameObject* canvas, AssetLoader* loader);
    static ConclusionPanel* BuildConclusionPanel(engine::GameObject* canvas);
    // The results screen's timing histogram, placed and coloured by `style` ("resultHistogram").
    static TimingHistogram* BuildTimingHistogram(engine::GameObject* parent, const HudElement& style);
};

}  // namespace scenes
