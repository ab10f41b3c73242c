#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine {

namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

Canvas::Canvas() {
    Registry().push_back(this);
}

Canvas::~Canvas() {
    std::vector<Canvas*>& all = Registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<Canvas*>& Canvas::All() {
    return Registry();
}

float Canvas::ScaleFactor(Vector2 screenPixels) const {
    const float byWidth = referenceResolution.x > 0 ? screenPixels.x / referenceResolution.x : 1;
    const float byHeight = referenceResolution.y > 0 ? screenPixels.y / referenceResolution.y : 1;
    switch (scaleMode) {
        case CanvasScaleMode::MatchHeight:
            return byHeight;
        case CanvasScaleMode::Fit:
            return std::min(byWidth, byHeight);
        case CanvasScaleMode::ConstantPixelSize:
            return 1;
    }
    return byHeight;
}

}  // namespace engine
