// Writing numbers into the play's text labels without allocating: the digits are formatted into a
// stack buffer and copied into the label's existing string, and a label is only touched when what it
// shows changes (the renderer caches a text's picture by its content).
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {
class Text;
}

class DisplayText {
public:
    // Sets the label to `value`; false when it already showed exactly that.
    static bool Set(engine::Text& label, std::string_view value);
    // `prefix` followed by `value` in decimal ("X3", "1234").
    static bool SetInt(engine::Text& label, int64_t value, std::string_view prefix = {});
    // `percentage` with one decimal and a percent sign ("97.5%").
    static bool SetPercent(engine::Text& label, float percentage);
    // The one-decimal percentage text of `percentage`, written into `out` (at least 32 bytes).
    static std::string_view FormatPercent(float percentage, char* out, size_t size);
};
