#include "gameplay/EightfoldModeDisplay.h"

#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/rules/HealthMana.h"
#include "gameplay/rules/Scoring.h"
#include "ui/SFXManager.h"

namespace {
constexpr float PULSE_GAIN = 0.45f;  // how much brighter the bar gets at the top of a pulse
constexpr float TWO_PI = 6.2831853f;
}  // namespace

void EightfoldModeDisplay::Start() {
    wasFull_ = rules::CanActivateSpecial(manaPoint.value(), maxManaPoint);
    ShowStatus(-1, false);
}

void EightfoldModeDisplay::Update() {
    const bool full = rules::CanActivateSpecial(manaPoint.value(), maxManaPoint);
    if (full && !wasFull_ && readyCue && cueSource)
        SFXManager::PlaySFX(readyCue.get(), false, cueSource.Get());
    wasFull_ = full;
    if (engine::Image* bar = manaBar.Get()) {
        const float t = static_cast<float>(engine::Time::timeAsDouble());
        const float pulse = full ? PULSE_GAIN * (0.5f + 0.5f * std::sin(TWO_PI * pulsesPerSecond * t)) : 0.0f;
        bar->color = {std::min(1.0f, manaColor.r * (1 + pulse)), std::min(1.0f, manaColor.g * (1 + pulse)),
                      std::min(1.0f, manaColor.b * (1 + pulse)), manaColor.a};
    }
    const ScoreManager* score = scoreManager.Get();
    const bool active = score && score->isActivatedSpecial;
    if (engine::Button* button = control.Get()) button->interactable = full && !active;
    if (active && !wasActive_ && activeCue && cueSource)
        SFXManager::PlaySFX(activeCue.get(), false, cueSource.Get());
    ShowAura(active);
    wasActive_ = active;
    if (active) {
        ShowStatus(std::max(1, static_cast<int>(std::ceil(score->SpecialSecondsLeft()))), false);
    } else {
        ShowStatus(-1, full);
    }
}

void EightfoldModeDisplay::ShowAura(bool active) {
    if (active && !wasActive_) {
        auraNormal_.clear();
        for (const auto& ref : auraSprites) {
            const engine::SpriteRenderer* sprite = ref.Get();
            auraNormal_.push_back(sprite ? sprite->color : engine::Color::Clear());
        }
    }
    if (!active && !wasActive_) return;
    const float t = static_cast<float>(engine::Time::timeAsDouble());
    const float glow = 0.75f + 0.25f * std::sin(TWO_PI * pulsesPerSecond * t);
    for (size_t i = 0; i < auraSprites.size() && i < auraNormal_.size(); ++i) {
        engine::SpriteRenderer* sprite = auraSprites[i].Get();
        if (!sprite) continue;
        sprite->color = active ? auraColor.WithAlpha(auraNormal_[i].a * glow) : auraNormal_[i];
    }
}

void EightfoldModeDisplay::ShowStatus(int secondsLeft, bool ready) {
    const int shown = secondsLeft > 0 ? secondsLeft : (ready ? 0 : -1);
    if (shown == shownSeconds_) return;  // the text changes only when what it says does
    shownSeconds_ = shown;
    engine::Text* text = status.Get();
    if (!text) return;
    const std::string multiplier = "\u00d7" + std::to_string(rules::SPECIAL_MULTIPLIER);
    if (shown > 0) {
        text->text = multiplier + "  " + std::to_string(shown) + " s";
    } else if (shown == 0) {
        text->text = multiplier + "!";
    } else {
        text->text.clear();
    }
}
