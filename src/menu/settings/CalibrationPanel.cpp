#include "menu/settings/CalibrationPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "gameplay/Conductor.h"
#include "menu/settings/PlayerActionSet.h"
#include "menu/settings/SettingPanel.h"

namespace {

constexpr int RATE = 48000;

// A click track: a short decaying 1 kHz burst at the start of every beat (the first one louder).
std::shared_ptr<const engine::AudioClip> ClickTrack(double secondsPerBeat, int beats) {
    const auto beatFrames = static_cast<size_t>(std::llround(secondsPerBeat * RATE));
    const size_t clickFrames = RATE / 50;  // 20 ms
    std::vector<float> samples(2 * beatFrames * static_cast<size_t>(beats), 0.0f);
    for (int b = 0; b < beats; ++b) {
        const float gain = b % 4 == 0 ? 0.8f : 0.5f;
        for (size_t i = 0; i < clickFrames; ++i) {
            const float envelope = std::exp(-static_cast<float>(i) / (RATE / 400.0f));
            const float s =
                gain * envelope * std::sin(2.0f * 3.14159265f * 1000.0f * static_cast<float>(i) / RATE);
            const size_t frame = static_cast<size_t>(b) * beatFrames + i;
            samples[2 * frame] = samples[2 * frame + 1] = s;
        }
    }
    return engine::AudioClip::Create("calibration_clicks", RATE, 2, std::move(samples));
}

std::string Ms(double ms, bool sign = true) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, sign ? "%+.0f ms" : "%.0f ms", std::abs(ms) < 0.5 ? 0.0 : ms);
    return buffer;
}

}  // namespace

void CalibrationPanel::Awake() {
    KeyboardPanel::Awake();
    tap_ = std::make_unique<engine::InputAction>("CalibrationTap");
    tap_->AddBinding("<Keyboard>/space");
    for (int lane = 0; lane < PlayerActionSet::LANE_COUNT; ++lane) {
        const std::string& key = PlayerActionSet::DefaultLaneKey(lane);
        if (key != "<Keyboard>/space") tap_->AddBinding(key);
    }
    engine::Ref<CalibrationPanel> self(this);
    tap_->AddPerformed([self](const engine::InputAction::CallbackContext& ctx) {
        if (CalibrationPanel* p = self.Get()) p->OnTap(ctx);
    });
    if (engine::Button* b = startButton.Get())
        b->onClick.AddListener([self] {
            if (CalibrationPanel* p = self.Get()) p->StartRun();
        });
    if (engine::Button* b = applyButton.Get())
        b->onClick.AddListener([self] {
            if (CalibrationPanel* p = self.Get()) p->ApplyOffset();
        });
    if (engine::Button* b = closeButton.Get())
        b->onClick.AddListener([self] {
            if (CalibrationPanel* p = self.Get()) p->Close();
        });
}

void CalibrationPanel::StartRun() {
    const double now = engine::AudioSettings::dspTime();
    double firstClick = now + leadInSeconds;
    session_ = std::make_unique<CalibrationSession>(firstClick, beatsPerMinute, beats);
    if (engine::AudioSource* source = metronome.Get()) {
        clicks_ = ClickTrack(session_->secondsPerBeat(), session_->beats());
        source->SetClip(clicks_);
        // The mixer reports when the clip's first sample is heard: the clicks are timed from there.
        const double heard = source->PlayScheduled(firstClick);
        if (heard >= 0) session_ = std::make_unique<CalibrationSession>(heard, beatsPerMinute, beats);
    }
    running_ = true;
    tap_->Enable();
    if (engine::Text* t = tapText.Get()) t->text = "";
    if (engine::Text* t = resultText.Get()) t->text = "…";
    if (engine::Button* b = applyButton.Get()) b->interactable = false;
}

void CalibrationPanel::OnTap(const engine::InputAction::CallbackContext& ctx) {
    if (!running_ || !session_ || !ctx.pressed) return;
    const auto error = session_->AddTap(engine::AudioSettings::DspTimeAt(ctx.time));
    if (!error) return;
    if (engine::Text* t = tapText.Get()) t->text = Ms(*error);
}

void CalibrationPanel::Update() {
    if (running_ && session_ && session_->FinishedAt(engine::AudioSettings::dspTime())) ShowResult();
}

void CalibrationPanel::ShowResult() {
    running_ = false;
    tap_->Disable();
    const double proposed = session_->ProposedOffsetMs();
    engine::Log::Info("Calibration: " + std::to_string(session_->ErrorsMs().size()) + " taps, median " +
                      std::to_string(proposed) + " ms, spread " + std::to_string(session_->SpreadMs()) +
                      " ms");
    if (engine::Text* t = resultText.Get())
        t->text =
            session_->ErrorsMs().empty() ? "—" : Ms(proposed) + "  ± " + Ms(session_->SpreadMs(), false);
    if (engine::Button* b = applyButton.Get()) b->interactable = !session_->ErrorsMs().empty();
}

void CalibrationPanel::ApplyOffset() {
    if (!session_ || session_->ErrorsMs().empty() || !SaveData::IsOpen()) return;
    const double limit = Vellum::Music::Conductor::MAX_OFFSET_MS;
    const double ms = std::clamp(std::round(session_->ProposedOffsetMs()), -limit, limit);
    SaveData::Store().SaveFloat(ToKey(PersistIdentifier::SETTING_AUDIO_OFFSET), static_cast<float>(ms));
    engine::Log::Info("Calibration: the audio offset is now " + std::to_string(ms) + " ms");
    // The settings rows show it, and do not store their older value over it when they close.
    if (SettingPanel* settings = SettingPanel::Instance()) settings->LoadAll();
}

void CalibrationPanel::OnDisable() {
    running_ = false;
    if (tap_) tap_->Disable();
    if (engine::AudioSource* source = metronome.Get()) source->Stop();
}

void CalibrationPanel::OnDestroy() {
    tap_.reset();
}
