// How wide a text is drawn: the desktop platform measures with the fonts it draws with; without a
// renderer (headless runs, tests) every code point counts as 0.55 of the glyph height, so layout that
// depends on it (a text field's caret) behaves the same way on every machine.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class TextMetrics {
public:
    // Width in screen pixels of `text` in `font` (empty = default) with glyphs `pixels` high.
    static float Width(std::string_view text, const std::string& font, float pixels);
    static float EstimatedWidth(std::string_view text, float pixels);

    using Measurer = std::function<float(std::string_view text, const std::string& font, float pixels)>;
    // Null returns to the estimate.
    static void SetMeasurer(Measurer measurer);
};

}  // namespace engine
