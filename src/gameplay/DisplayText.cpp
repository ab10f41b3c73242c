#include "gameplay/DisplayText.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "engine/ui/Text.h"

bool DisplayText::Set(engine::Text& label, std::string_view value) {
    if (label.text == value) return false;
    label.text.assign(value.data(), value.size());
    return true;
}

bool DisplayText::SetInt(engine::Text& label, int64_t value, std::string_view prefix) {
    char buffer[48];
    if (prefix.size() > 16) prefix = prefix.substr(0, 16);
    std::memcpy(buffer, prefix.data(), prefix.size());
    const auto [end, ec] = std::to_chars(buffer + prefix.size(), buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    return Set(label, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

std::string_view DisplayText::FormatPercent(float percentage, char* out, size_t size) {
    const int n = std::snprintf(out, size, "%.1f%%", static_cast<double>(percentage));
    if (n < 0) return {};
    return std::string_view(out, static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1);
}

bool DisplayText::SetPercent(engine::Text& label, float percentage) {
    char buffer[48];
    return Set(label, FormatPercent(percentage, buffer, sizeof buffer));
}
