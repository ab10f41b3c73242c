// The root of an interface drawn over the screen. Its subtree is laid out in interface units of a
// reference resolution (1920×1080) and scaled to the screen: by height (wider screens see more on the
// sides) or to fit inside (the whole reference stays visible). Canvases draw in sorting order.
#pragma once

#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class CanvasScaleMode {
    MatchHeight,        // screen height ÷ reference height
    Fit,                // the smaller of the width and height ratios
    ConstantPixelSize,  // one interface unit = one pixel
};

class Canvas : public Component {
public:
    Canvas();
    ~Canvas() override;

    // Every canvas in existence, in no particular order (main thread): the layout starts from these
    // instead of looking for canvases among every object of the scenes each frame.
    static const std::vector<Canvas*>& All();

    Vector2 referenceResolution{1920, 1080};
    CanvasScaleMode scaleMode = CanvasScaleMode::MatchHeight;
    int sortingOrder = 0;  // higher draws on top and is hit first

    // Screen pixels per interface unit on a screen of `screenPixels`.
    float ScaleFactor(Vector2 screenPixels) const;
};

}  // namespace engine
