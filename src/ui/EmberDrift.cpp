#include "ui/EmberDrift.h"

#include <cmath>
#include <string>

#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace {
constexpr float TWO_PI = 6.2831853f;
}

float EmberDrift::Random() {
    // A small linear congruential generator: the same drift every run, no allocation.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

void EmberDrift::Respawn(Ember& ember, bool anywhere) {
    ember.x = (Random() - 0.5f) * area.x;
    ember.y = anywhere ? (Random() - 0.5f) * area.y : -area.y / 2 - 10;
    ember.speed = area.y / riseSeconds * (0.6f + 0.8f * Random());
    ember.sway = 10 + 30 * Random();
    ember.phase = Random() * TWO_PI;
    ember.size = 3 + 5 * Random();
    ember.brightness = 0.4f + 0.6f * Random();
}

void EmberDrift::Start() {
    state_ = seed == 0 ? 1 : seed;
    embers_.resize(static_cast<size_t>(std::max(0, emberCount)));
    for (size_t i = 0; i < embers_.size(); ++i) {
        engine::GameObject* obj =
            engine::GameObject::Create(("Ember" + std::to_string(i)).c_str(), &gameObject());
        obj->ReplaceTransform<engine::RectTransform>();
        auto* image = obj->AddComponent<engine::Image>();
        image->raycastTarget = false;
        embers_[i].image = image;
        Respawn(embers_[i], true);
    }
}

void EmberDrift::Update() {
    const float dt = engine::Time::deltaTime();
    clock_ += dt;
    for (Ember& ember : embers_) {
        ember.y += ember.speed * dt;
        if (ember.y > area.y / 2 + 10) Respawn(ember, false);
        engine::Image* image = ember.image.Get();
        if (!image) continue;
        // Brightest low on the screen, cooling as it rises; flickering slowly, never blinking.
        const float height = (ember.y + area.y / 2) / area.y;
        const float flicker = 0.75f + 0.25f * std::sin(clock_ * 2.1f + ember.phase);
        image->color = color.WithAlpha(color.a * ember.brightness * flicker * std::max(0.0f, 1 - height));
        auto& rect = dynamic_cast<engine::RectTransform&>(image->gameObject().transform());
        rect.anchoredPosition = {ember.x + ember.sway * std::sin(clock_ * 0.7f + ember.phase), ember.y};
        rect.sizeDelta = {ember.size, ember.size};
    }
}
