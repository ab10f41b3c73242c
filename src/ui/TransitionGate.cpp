/*
 * Animates two doors and a light with tweens, and raises an event when an opening or closing has
 * run its course. Start must come first: it detects the screen shape, on which the closed and open
 * positions depend, and settles the light's colour. An opening runs light, hint and doors side by
 * side on separate timers, so their durations have to add up to the same moments.
 */
#include "ui/TransitionGate.h"

#include <algorithm>

#include "engine/runtime/GameObject.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "ui/AspectRatio.h"
#include "ui/FlashSafety.h"
#include "ui/TransitionHint.h"

namespace {

// Closed doors stay shut this long while the light flares, before they start to move.
constexpr float DOORS_SHUT_SECONDS = 1.5f;
constexpr float REFERENCE_WIDTH = 1920.0f;
constexpr float REFERENCE_HEIGHT = 1080.0f;

// Null when the object is gone or its transform is no RectTransform; callers then skip their work.
engine::RectTransform* RectOf(const engine::Ref<engine::GameObject>& obj) {
    engine::GameObject* o = obj.Get();
    return o ? dynamic_cast<engine::RectTransform*>(&o->transform()) : nullptr;
}

engine::Image* ImageOf(const engine::Ref<engine::GameObject>& obj) {
    engine::GameObject* o = obj.Get();
    return o ? o->GetComponent<engine::Image>() : nullptr;
}

void SetDoorX(const engine::Ref<engine::GameObject>& door, float x) {
    if (engine::RectTransform* rect = RectOf(door)) rect->anchoredPosition.x = x;
}

engine::tween::Tween MoveDoor(engine::Object* target, engine::Ref<engine::GameObject> door, float toX,
                              float seconds) {
    // The door is looked up again on each read and write, so a door removed during the movement is
    // skipped instead of reached through a stale pointer.
    return engine::tween::To(
        target,
        [door]() -> float {
            engine::RectTransform* rect = RectOf(door);
            return rect ? rect->anchoredPosition.x : 0.0f;
        },
        [door](float x) { SetDoorX(door, x); }, toX, seconds);
}

engine::tween::Tween LightTo(engine::Object* target, engine::Ref<engine::GameObject> light, engine::Color to,
                             float seconds) {
    return engine::tween::To(
        target,
        [light]() -> engine::Color {
            engine::Image* image = ImageOf(light);
            return image ? image->color : engine::Color::Clear();
        },
        [light](engine::Color c) {
            if (engine::Image* image = ImageOf(light)) image->color = c;
        },
        to, seconds);
}

}  // namespace

float TransitionGate::WideStretchFor(float r) {
    // The canvas is scaled by height, so a screen of ratio r is 1080 × r interface units wide.
    return std::max(1.0f, REFERENCE_HEIGHT * r / REFERENCE_WIDTH);
}

void TransitionGate::Start() {
    if (!AspectRatio::IsWideRatio()) {
        is43ratio = true;
        // These positions must match LeftClosedX and RightClosedX, which the animations use once
        // is43ratio is set.
        SetDoorX(leftGate, -320.0f);
        SetDoorX(rightGate, 320.0f);
        if (engine::RectTransform* rect = RectOf(leftGate)) rect->sizeDelta = {1280, 1440};
        if (engine::RectTransform* rect = RectOf(rightGate)) rect->sizeDelta = {1280, 1440};
        if (engine::RectTransform* rect = RectOf(gateLight)) rect->sizeDelta = {2560, 1440};
    } else if (auto* own = dynamic_cast<engine::RectTransform*>(&transform())) {
        const float stretch = WideStretchFor(AspectRatio::ScreenRatio());
        // Scaling the gate's own transform also scales the doors' offsets: at 21:9 an open door at
        // 960 sits at 1260, half the canvas width.
        own->SetLocalScale({stretch, 1, 1});
    }
    if (TransitionHint* hint = transitionHint.Get()) hint->RandomHint();
    // With reduced flashing the light keeps its timing but never shows.
    reduceFlashing = FlashSafety::Reduced();
    if (reduceFlashing) lightColor = lightColor.WithAlpha(0);
}

// Half a second up and one second down add up to DOORS_SHUT_SECONDS, so the light is out just as
// the doors begin to move.
void TransitionGate::RunLightSequence(float delay) {
    engine::tween::Sequence sequence = engine::tween::CreateSequence(this);
    if (delay > 0) sequence.AppendInterval(delay);
    sequence.Append(LightTo(this, gateLight, lightColor, 0.5f));
    sequence.Append(LightTo(this, gateLight, lightColor.WithAlpha(0), 1.0f));
}

void TransitionGate::OpenGateAnimation(float delay) {
    // The doors are put in the closed position at once, so they cover the screen during the delay
    // too.
    SetDoorX(leftGate, LeftClosedX());
    SetDoorX(rightGate, RightClosedX());
    engine::Ref<TransitionGate> self(this);
    // Both doors share delay and duration, so the left one alone reports the opening and the event
    // is raised once. The reference lets the callback do nothing if the gate is gone by then.
    MoveDoor(this, leftGate, LeftOpenX(), time).SetDelay(delay + DOORS_SHUT_SECONDS).OnComplete([self] {
        if (TransitionGate* gate = self.Get(); gate && gate->gateOpenedEvent) gate->gateOpenedEvent->Raise();
    });
    MoveDoor(this, rightGate, RightOpenX(), time).SetDelay(delay + DOORS_SHUT_SECONDS);
}

void TransitionGate::OpenGate() {
    if (TransitionHint* hint = transitionHint.Get()) {
        hint->HideAllWithDelay(0);
        hint->StartLoadingBarAnimation(DOORS_SHUT_SECONDS);
    }
    RunLightSequence(0);
    OpenGateAnimation(0);
}

// With a delay of 2 the hint is gone, the bar full and the light out at 3.5 s; the doors then move
// for `time`, by default until 5 s.
void TransitionGate::OpenGateWithDelay(float delay) {
    if (TransitionHint* hint = transitionHint.Get()) {
        hint->HideAllWithDelay(delay);
        hint->StartLoadingBarAnimation(delay + DOORS_SHUT_SECONDS);
    }
    RunLightSequence(delay);
    OpenGateAnimation(delay);
}

void TransitionGate::CloseGate() {
    engine::Ref<TransitionGate> self(this);
    engine::tween::Sequence light = engine::tween::CreateSequence(this);
    // The light waits until the doors have met, then takes 0.5 s to glow. The closed event hangs
    // on the light, so it comes after both, and the light is left glowing.
    light.AppendInterval(time);
    light.Append(LightTo(this, gateLight, lightColor, 0.5f));
    light.OnComplete([self] {
        if (TransitionGate* gate = self.Get(); gate && gate->gateClosedEvent) gate->gateClosedEvent->Raise();
    });
    SetDoorX(leftGate, LeftOpenX());
    SetDoorX(rightGate, RightOpenX());
    MoveDoor(this, leftGate, LeftClosedX(), time);
    MoveDoor(this, rightGate, RightClosedX(), time);
}
