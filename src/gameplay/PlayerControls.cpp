#include "gameplay/PlayerControls.h"

#include <string>

#include "core/SaveData.h"

namespace Vellum::Music {

namespace {
engine::Ref<PlayerControls> instance;
}

PlayerControls* PlayerControls::Instance() { return instance.Get(); }

void PlayerControls::OnDestroy() {
    if (instance.Get() == this) instance.Reset();
}

engine::InputAction* PlayerControls::LaneAction(int lane) const {
    return controls.FindAction(std::string(MAP_NAME) + "/Lane" + std::to_string(lane));
}

void PlayerControls::Awake() {
    if (!instance) instance = this;
    if (!SaveData::IsOpen() || !SaveData::Store().HasKey(REBINDS_KEY)) return;
    controls.LoadBindingOverridesFromJson(SaveData::Store().LoadString(REBINDS_KEY, ""));
}

void PlayerControls::OnEnable() { controls.Enable(); }

void PlayerControls::OnDisable() { controls.Disable(); }

}  // namespace Vellum::Music
