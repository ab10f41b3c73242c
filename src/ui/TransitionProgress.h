// Decides when the menu is ready behind its gate: once the player's profile and the catalog have both
// arrived it raises menuFinishedLoadingEvent (whose responses open the gate and start the menu); when
// the gate then reports it has opened, the gate and hint object is removed.
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
}

class TransitionProgress : public engine::Component {
public:
    // Authored.
    engine::Ref<engine::GameObject> transitionObj;
    std::shared_ptr<Quillon::SO::GameEvent> menuFinishedLoadingEvent;
    // Run time: only ever go from false to true.
    bool didGetPlayerInfo = false, didLoadAsset = false, didOpenGate = false;

    void Start() override;
    void HandleGetPlayerInfoEvent();
    void HandleAssetLoadedEvent();
    void HandleGateOpenedEvent();
    void StartTransition();

private:
    bool IsAllLoaded();
    void Check();
};
