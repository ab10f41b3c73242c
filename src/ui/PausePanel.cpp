#include "ui/PausePanel.h"

#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/ui/Button.h"

void PausePanel::Awake() {
    engine::Ref<PausePanel> self(this);
    auto connect = [&self](const engine::Ref<engine::Button>& button, engine::UiEvent<> PausePanel::*event) {
        if (engine::Button* b = button.Get())
            b->onClick.AddListener([self, event] {
                if (PausePanel* panel = self.Get()) (panel->*event).Invoke();
            });
    };
    connect(pauseButton, &PausePanel::onTogglePause);
    connect(resumeButton, &PausePanel::onTogglePause);
    connect(restartButton, &PausePanel::onRestart);
    connect(leaveButton, &PausePanel::onLeave);
}

void PausePanel::Update() {
    if (engine::Input::GetKeyDown(engine::Key::ESCAPE)) onTogglePause.Invoke();
}
