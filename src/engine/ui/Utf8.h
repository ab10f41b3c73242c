// UTF-8 helpers for text editing: positions are byte offsets that always sit on code-point boundaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

struct Utf8 {
    static bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }
    static size_t CodePointCount(std::string_view s);
    // The boundary after / before the code point at `pos` (clamped to the text).
    static size_t Next(std::string_view s, size_t pos);
    static size_t Prev(std::string_view s, size_t pos);
    // The byte offset of code point `index` (the text's length when past its end).
    static size_t OffsetOfCodePoint(std::string_view s, size_t index);
    // Word jumps (Ctrl+arrows): to the start of the next word / of this or the previous word.
    static size_t NextWord(std::string_view s, size_t pos);
    static size_t PrevWord(std::string_view s, size_t pos);
    // The longest prefix of `s` of at most `maxCodePoints` code points.
    static std::string_view Truncate(std::string_view s, size_t maxCodePoints);
    // Drops malformed sequences and control characters (newlines included: fields are single-line).
    static std::string Sanitize(std::string_view s);
};

}  // namespace engine
