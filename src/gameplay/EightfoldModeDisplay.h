// Makes the special mode visible: while mana is full the mana bar pulses and the special control can
// be pressed (a short cue plays the moment mana fills); while the mode runs, the status shows ×8 and the
// whole seconds left. The control requests the mode as the special key does, for mice and touch screens
// without a shake sensor.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ValueReference.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

class ScoreManager;
struct SFXClip;

namespace engine {
class AudioSource;
class Button;
class Image;
class SpriteRenderer;
class Text;
}  // namespace engine

class EightfoldModeDisplay : public engine::Component {
public:
    // Authored.
    Quillon::SO::IntReference manaPoint;
    int32_t maxManaPoint = 100;
    engine::Ref<ScoreManager> scoreManager;
    engine::Ref<engine::Image> manaBar;  // pulses while mana is full
    engine::Color manaColor = engine::Color::White();
    engine::Ref<engine::Text> status;     // "×8" with the seconds left while the mode runs
    engine::Ref<engine::Button> control;  // interactable only while mana is full
    std::shared_ptr<const SFXClip> readyCue;
    engine::Ref<engine::AudioSource> cueSource;  // plays the cue (the scene has no shared sound player)
    float pulsesPerSecond = 1.5f;
    // The mode's own look and sound: these sprites take `auraColor`, pulsing, while it runs (their own
    // colours come back after), and `activeCue` sounds as it begins.
    std::vector<engine::Ref<engine::SpriteRenderer>> auraSprites;
    engine::Color auraColor{1.0f, 0.86f, 0.25f, 1};
    std::shared_ptr<const SFXClip> activeCue;

    void Start() override;
    void Update() override;

private:
    void ShowStatus(int secondsLeft, bool ready);
    void ShowAura(bool active);
    bool wasFull_ = false;
    bool wasActive_ = false;
    std::vector<engine::Color> auraNormal_;  // the aura sprites' own colours, kept when the mode begins
    int shownSeconds_ = -2;  // what the status shows now: seconds left, 0 = ready, -1 = nothing
};
