/*
 * Fills numbered placeholders in a text and lists the ones it uses, each in one left-to-right
 * pass. Both methods share ParsePlaceholder and both step over "{{", so they agree on what counts
 * as a placeholder: "{{0}}" prints "{0}" and lists nothing.
 */
#include "engine/text/TextFormat.h"

#include <vector>

namespace engine {

namespace {

// Reads "{digits}" at `pattern[i]`; answers the number and the length, or -1 when it is not one.
int ParsePlaceholder(std::string_view pattern, size_t i, size_t& length) {
    size_t j = i + 1;
    int number = 0;
    // Reading stops once the number reaches 1000, so it stays below 10000 and cannot overflow:
    // "{12345}" halts before the 5, which is no closing brace, and is refused.
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && number < 1000) {
        number = number * 10 + (pattern[j] - '0');
        ++j;
    }
    if (j == i + 1 || j >= pattern.size() || pattern[j] != '}') return -1;
    length = j - i + 1;
    return number;
}

}  // namespace

std::string TextFormat::Format(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::vector<std::string_view> args(values);
    std::string out;
    out.reserve(pattern.size() + 16 * args.size());
    for (size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            size_t length = 0;
            int number = ParsePlaceholder(pattern, i, length);
            // A number without a value falls through: the brace is copied as plain text and the
            // rest follows character by character.
            if (number >= 0 && static_cast<size_t>(number) < args.size()) {
                out += args[static_cast<size_t>(number)];
                i += length;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

std::set<int> TextFormat::Placeholders(std::string_view pattern) {
    std::set<int> found;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            ++i;
            continue;
        }
        if (pattern[i] != '{') continue;
        size_t length = 0;
        if (int number = ParsePlaceholder(pattern, i, length); number >= 0) {
            found.insert(number);
            // The loop's own ++i takes the last character: "{10}" has length 4, so 3 are skipped
            // here.
            i += length - 1;
        }
    }
    return found;
}

}  // namespace engine
