/*
 * Moves a marker between two x positions as the shared progress grows.
 */
#include "gameplay/ProgressBar.h"

#include "engine/ui/RectTransform.h"

// From -100 to 100, a progress of 0.25 gives -50; endX may also lie below startX.
float ProgressBar::XFor(float progress) const { return startX + (endX - startX) * engine::Clamp01(progress); }

void ProgressBar::Update() {
    const float x = XFor(trackProgress.value());
    if (auto* rect = dynamic_cast<engine::RectTransform*>(&transform())) {
        rect->anchoredPosition.x = x;
        return;
    }
    engine::Vector3 p = transform().localPosition();
    p.x = x;
    transform().SetLocalPosition(p);
}
