#include "gameplay/StatsBar.h"

#include <cmath>

#include "engine/time/Time.h"
#include "engine/ui/Image.h"

void StatsBar::Awake() { image_ = GetComponent<engine::Image>(); }

void StatsBar::Start() {
    if (image_) image_->color = fillColor;
    ratio = static_cast<float>(statsReference.value()) / 100.0f;
    if (image_) image_->fillAmount = ratio;
}

void StatsBar::Update() {
    const float target = static_cast<float>(statsReference.value()) / 100.0f;
    const float step = engine::Time::deltaTime() * lerpTimeScale;
    const float difference = target - ratio;
    ratio = std::abs(difference) <= step ? target : ratio + (difference > 0 ? step : -step);
    if (image_) image_->fillAmount = ratio;
}
