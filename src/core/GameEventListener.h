// A scene component that binds a channel to an authored response. It is registered with its channel
// while enabled, so a channel never calls a disabled or destroyed listener.
#pragma once

#include <memory>

#include "core/GameEvent.h"
#include "core/Response.h"
#include "engine/runtime/Component.h"

namespace Quillon::SO {

class GameEventListener : public engine::Component {
public:
    std::shared_ptr<Quillon::SO::GameEvent> gameEvent;  // the channel listened to
    Quillon::SO::Response response;                     // what runs when it is raised

    void OnEnable() override;
    void OnDisable() override;
    void RaiseEvent() { response.Invoke(); }
};

}  // namespace Quillon::SO
