// The pause controls of a play: the Escape key and the on-screen pause button ask to toggle the pause,
// and the overlay's buttons ask to resume, restart or leave. The scene connects each request to the
// conductor; the overlay object itself is shown and hidden by the conductor's Pause.
#pragma once

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/ui/UiEvent.h"

namespace engine {
class Button;
}

class PausePanel : public engine::Component {
public:
    // Authored: the controls, each optional.
    engine::Ref<engine::Button> pauseButton, resumeButton, restartButton, leaveButton;
    // Raised by the Escape key, the pause button and the resume button.
    engine::UiEvent<> onTogglePause;
    engine::UiEvent<> onRestart;
    engine::UiEvent<> onLeave;

    void Awake() override;
    void Update() override;
};
