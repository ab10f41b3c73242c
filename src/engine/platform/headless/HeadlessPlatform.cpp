/*
 * Advances a simulated clock by a fixed step per frame and tells the listeners, remembering the
 * platform that last began a frame or gained a listener as the active one.
 */
#include "engine/platform/headless/HeadlessPlatform.h"

namespace engine {
namespace {
HeadlessPlatform* active = nullptr;
}

HeadlessPlatform* HeadlessPlatform::Active() { return active; }

HeadlessPlatform::~HeadlessPlatform() {
    if (active == this) active = nullptr;
}

double HeadlessPlatform::BeginFrame() {
    active = this;
    now_ += frameSeconds_;
    for (auto& listener : listeners_) listener(now_, frameSeconds_);
    return frameSeconds_;
}

void HeadlessPlatform::AddFrameListener(std::function<void(double, double)> listener) {
    active = this;
    listeners_.push_back(std::move(listener));
}

}  // namespace engine
