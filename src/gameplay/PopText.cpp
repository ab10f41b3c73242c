/*
 * Samples a pop animation once a frame and writes its scale to the object's rectangle; setting the
 * label's words is left to derived classes.
 */
#include "gameplay/PopText.h"

#include "engine/runtime/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void PopText::Awake() {
    text_ = GetComponent<engine::Text>();
    rect_ = dynamic_cast<engine::RectTransform*>(&transform());
}

void PopText::Pop() {
    // Only x is read, so a rectangle with unequal scales starts from its x.
    const float from = rect_ ? rect_->localScale().x : 1.0f;
    pop_.Start(engine::Time::timeAsDouble(), from);
}

void PopText::LateUpdate() {
    if (!pop_.IsRunning()) return;
    const engine::Vector3 scale = pop_.ScaleVector(engine::Time::timeAsDouble());
    if (rect_) rect_->SetLocalScale(scale);
}
