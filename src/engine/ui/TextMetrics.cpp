#include "engine/ui/TextMetrics.h"

#include <utility>

#include "engine/ui/Utf8.h"

namespace engine {
namespace {

TextMetrics::Measurer& measurer() {
    static TextMetrics::Measurer m;
    return m;
}

}  // namespace

float TextMetrics::EstimatedWidth(std::string_view text, float pixels) {
    return static_cast<float>(Utf8::CodePointCount(text)) * pixels * 0.55f;
}

float TextMetrics::Width(std::string_view text, const std::string& font, float pixels) {
    if (text.empty()) return 0;
    if (const Measurer& m = measurer()) return m(text, font, pixels);
    return EstimatedWidth(text, pixels);
}

void TextMetrics::SetMeasurer(Measurer m) {
    measurer() = std::move(m);
}

}  // namespace engine
