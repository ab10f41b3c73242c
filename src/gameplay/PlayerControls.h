// The play's input actions: the map "Player" with one press-and-release action per lane ("Lane0" to
// "Lane4") and the special-mode request ("Special"). The scene adds the actions and binds them to the
// lanes; the player's key-binding overrides (saved under "rebinds") are applied when it wakes.
#pragma once

#include "engine/input/InputActionAsset.h"
#include "engine/runtime/Component.h"

namespace Vellum::Music {

class PlayerControls : public engine::Component {
public:
    static constexpr const char* MAP_NAME = "Player";
    static constexpr const char* REBINDS_KEY = "rebinds";

    engine::InputActionAsset controls;

    // The controls of the running "Game" scene, or null.
    static PlayerControls* Instance();

    // The lane's action ("Player/Lane<n>"), or null.
    engine::InputAction* LaneAction(int lane) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
};

}  // namespace Vellum::Music
