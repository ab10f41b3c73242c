// What the play does when health runs out: it goes on (the clock and spawning never stop), the moment is
// logged once, the shared flag `healthDepleted` turns 1 and the notice `view` appears.
#pragma once

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
}

class HealthDepletedNotice : public engine::Component {
public:
    Quillon::SO::IntReference healthDepleted;  // shared: 0 during a play until health first runs out
    engine::Ref<engine::GameObject> view;      // the notice the player sees, shown from that moment

    // A new play starts with the flag down.
    void Awake() override;
    // Bound to healthDepletedEvent (raised again by every further miss; only the first one counts).
    void HandleHealthDepleted();
    bool isHealthDepleted() const { return healthDepleted.value() != 0; }
};
