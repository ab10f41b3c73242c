// The offset calibration screen: a metronome clicks at a steady tempo, the player taps along (space or
// any lane key) and each tap's error shows at once; after the last click the screen proposes the median
// error as the audio offset, with the spread, and "apply" stores it. Taps are timed by their events'
// own stamps on the audio clock, the same way a play judges presses.
#pragma once

#include <memory>
#include <optional>

#include "engine/input/InputAction.h"
#include "engine/runtime/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menu/settings/CalibrationSession.h"
#include "menu/settings/KeyboardPanel.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class CalibrationPanel : public KeyboardPanel {
public:
    engine::Ref<engine::Button> startButton, applyButton, closeButton;
    engine::Ref<engine::Text> tapText, resultText;
    engine::Ref<engine::AudioSource> metronome;
    double beatsPerMinute = 100;
    int beats = 24;
    double leadInSeconds = 1.0;  // from the start to the first click

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Starts a run: the click track from the next moment on, taps counted from now.
    void StartRun();
    // Stores the proposed offset as the audio offset setting.
    void ApplyOffset();
    const CalibrationSession* session() const { return session_.get(); }
    bool running() const { return running_; }

private:
    void OnTap(const engine::InputAction::CallbackContext& ctx);
    void ShowResult();
    std::unique_ptr<CalibrationSession> session_;
    std::unique_ptr<engine::InputAction> tap_;
    std::shared_ptr<const engine::AudioClip> clicks_;
    bool running_ = false;
};
