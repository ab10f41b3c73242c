#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// A space or punctuation ends a word; letters of any script (multi-byte sequences) belong to words.
bool IsWordByte(unsigned char c) {
    if (c >= 0x80) return true;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Length of the well-formed sequence starting at s[i], or 0.
size_t SequenceLength(std::string_view s, size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0 && c >= 0xC2)
        n = 2;
    else if ((c & 0xF0) == 0xE0)
        n = 3;
    else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if (!Utf8::IsContinuation(static_cast<unsigned char>(s[i + k]))) return 0;
    return n;
}

}  // namespace

size_t Utf8::CodePointCount(std::string_view s) {
    size_t n = 0;
    for (char c : s)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

size_t Utf8::Next(std::string_view s, size_t pos) {
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && IsContinuation(static_cast<unsigned char>(s[pos]))) ++pos;
    return pos;
}

size_t Utf8::Prev(std::string_view s, size_t pos) {
    if (pos > s.size()) pos = s.size();
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && IsContinuation(static_cast<unsigned char>(s[pos]))) --pos;
    return pos;
}

size_t Utf8::OffsetOfCodePoint(std::string_view s, size_t index) {
    size_t pos = 0;
    for (size_t i = 0; i < index && pos < s.size(); ++i) pos = Next(s, pos);
    return pos;
}

size_t Utf8::NextWord(std::string_view s, size_t pos) {
    // Past the rest of this word, then past the gap to the next one.
    while (pos < s.size() && IsWordByte(static_cast<unsigned char>(s[pos]))) pos = Next(s, pos);
    while (pos < s.size() && !IsWordByte(static_cast<unsigned char>(s[pos]))) pos = Next(s, pos);
    return pos;
}

size_t Utf8::PrevWord(std::string_view s, size_t pos) {
    if (pos > s.size()) pos = s.size();
    while (pos > 0 && !IsWordByte(static_cast<unsigned char>(s[Prev(s, pos)]))) pos = Prev(s, pos);
    while (pos > 0 && IsWordByte(static_cast<unsigned char>(s[Prev(s, pos)]))) pos = Prev(s, pos);
    return pos;
}

std::string_view Utf8::Truncate(std::string_view s, size_t maxCodePoints) {
    return s.substr(0, OffsetOfCodePoint(s, maxCodePoints));
}

std::string Utf8::Sanitize(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = SequenceLength(s, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (n > 1 || (c >= 0x20 && c != 0x7F)) out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace engine
