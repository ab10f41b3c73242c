// Builds the settings screen and its two sub-screens (key bindings, calibration) on their own canvas
// over a menu, and lets any screen open it: a settings button calls SettingPanel::OpenSettings, and
// raising the shared event "openSettingsEvent" does the same.
//   SettingsScreen::Build();                 // in a scene builder
//   SharedAssets::Event("openSettingsEvent")->Raise();
#pragma once

class SettingPanel;

namespace engine {
class GameObject;
}

struct SettingsScreen {
    static constexpr int SORTING_ORDER = 15;  // over the menu's screens, under the gate and the popups
    static SettingPanel* Build();
    // A button opening the settings, placed on `parent` at its top-right corner.
    static void OpenButton(engine::GameObject* parent);
};
