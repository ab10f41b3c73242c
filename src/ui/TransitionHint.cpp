/*
 * Shows a random hint, drives a loading bar and later hides itself. The bar's running sequence is
 * kept in fill_, so that the final filling can replace the one begun in Start. Hiding and filling
 * are timed apart from each other, and their constants are matched so that both end together.
 */
#include "ui/TransitionHint.h"

#include <cmath>
#include <numbers>
#include <random>

#include "engine/ui/UiTweens.h"
#include "engine/routine/Invoke.h"
#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/CanvasGroup.h"
#include "ui/Localization.h"

// HideAllWithDelay refers to this method by a string, so a rename has to change both places.
ENGINE_INVOKABLE(TransitionHint, HideAll);

namespace {

std::mt19937& Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

float Uniform(float from, float to) {
    // The standard distribution requires from <= to; an empty or reversed range gives `from`
    // instead.
    if (to <= from) return from;
    return std::uniform_real_distribution<float>(from, to)(Random());
}


}  // namespace

void TransitionHint::Start() {
    if (randomHintOnStart) RandomHint();
    fill_ = engine::tween::CreateSequence(this)
                .Append(engine::tween::Fill(loadingBarLine.Get(), 0.2f, Uniform(0.2f, 0.7f)))
                .AppendInterval(0.5f)
                .Append(engine::tween::Fill(loadingBarLine.Get(), 0.5f, Uniform(0.2f, 0.7f)));
}

void TransitionHint::Update() {
    // The sine has a period of 2 s, and clamping drops its negative half. At 0.5 s the grey is
    // 0.8; from 1 s to 2 s the bar stays white.
    t = static_cast<float>(std::sin(std::numbers::pi * engine::Time::time()));
    const float k = engine::Clamp01(t);
    if (engine::Image* bar = loadingBarLine.Get()) {
        const float grey = engine::Lerp(1.0f, 0.8f, k);
        bar->color = {grey, grey, grey, bar->color.a};
    }
}

// Also called by the gate's Start, in which case the later pick replaces the earlier one.
void TransitionHint::RandomHint() {
    std::vector<WordIDs> hints;
    for (const std::string& name : hintList.allHints)
        if (auto id = WordIDFromName(name)) hints.push_back(*id);
    engine::Text* text = hintText.Get();
    // Returning on an empty list also keeps hints.size() - 1 from wrapping round below.
    if (!text || hints.empty()) return;
    const size_t pick = std::uniform_int_distribution<size_t>(0, hints.size() - 1)(Random());
    text->text = Localization::GetText(hints[pick]);
}

void TransitionHint::StartLoadingBarAnimation(float duration) {
    // The last stretch takes r seconds and the first the rest, so the sum is `duration`: for 1.5
    // with r = 0.6, 0.9 s up to e and 0.6 s to full. `duration` must be at least 0.5 to keep the
    // first stretch from being negative.
    const float r = Uniform(0.5f, duration - 0.5f);
    const float e = Uniform(0.7f, 0.9f);
    // Without this the sequence from Start could still be writing the same fill amount.
    fill_.Kill();
    fill_ = engine::tween::CreateSequence(this)
                .Append(engine::tween::Fill(loadingBarLine.Get(), e, duration - r))
                .Append(engine::tween::Fill(loadingBarLine.Get(), 1.0f, r));
}

void TransitionHint::HideAllWithDelay(float seconds) {
    // With the 0.25 s fade in HideAll this makes 1.5 s after the delay, the moment at which the
    // gate's doors start to move.
    engine::Invoke(this, "HideAll", seconds + 1.25f);
}

void TransitionHint::HideAll() {
    engine::GameObject* obj = &gameObject();
    auto* group = GetComponent<engine::CanvasGroup>();
    if (!group) {
        obj->SetActive(false);
        return;
    }
    engine::Ref<engine::GameObject> self(obj);
    engine::tween::Fade(group, 0.0f, 0.25f)
        .OnComplete([self] {
            if (engine::GameObject* o = self.Get()) o->SetActive(false);
        });
}

void TransitionHint::StartTransition(float delay) {
    HideAllWithDelay(delay);
    StartLoadingBarAnimation(delay + 1.5f);
}
