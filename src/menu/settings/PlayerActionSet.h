// The play's input actions as one definition shared by every place that builds them: the map "Player"
// with one press-and-release action per lane ("Lane0" to "Lane4", the layout's default keys) and the
// special-mode request ("Special"), with the player's saved key-binding overrides applied. The "Game"
// scene builds its controls with it, and the key-binding screen rebinds a set built the same way and
// saves the overrides, so a key rebound in the menu is the key of the next play.
#pragma once

#include <string>

#include "engine/input/InputActionAsset.h"

class PlayerActionSet {
public:
    static constexpr const char* MAP_NAME = "Player";
    static constexpr const char* REBINDS_KEY = "rebinds";
    static constexpr int LANE_COUNT = 5;

    // Adds the "Player" map to `set` and applies the saved overrides; returns the map.
    static engine::InputActionMap& Build(engine::InputActionAsset& set);
    // The lane's action ("Player/Lane<n>"), or null.
    static engine::InputAction* Lane(const engine::InputActionAsset& set, int lane);
    // The key a lane has when nothing is rebound ("<Keyboard>/d").
    static const std::string& DefaultLaneKey(int lane);

    // Replaces the set's overrides with the saved ones (none saved: none).
    static void LoadSavedOverrides(engine::InputActionAsset& set);
    static void SaveOverrides(const engine::InputActionAsset& set);

    enum class RebindOutcome {
        BOUND,      // the lane has the new key
        UNCHANGED,  // the lane had that key already
        SWAPPED,    // the key was another lane's: that lane took this lane's old key
        REFUSED,    // the key is not one a lane can have (the pause's, special mode's, the mouse)
    };
    struct RebindResult {
        RebindOutcome outcome = RebindOutcome::UNCHANGED;
        int otherLane = -1;  // the lane swapped with
    };
    // Binds `lane` to the control `path`; two lanes never share a key.
    static RebindResult Rebind(engine::InputActionAsset& set, int lane, const std::string& path);
    // Every lane back to its default key (and the saved overrides with them when `save`).
    static void ResetToDefaults(engine::InputActionAsset& set, bool save = true);
};
