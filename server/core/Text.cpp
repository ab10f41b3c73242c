#include "server/core/Text.h"

namespace riffline::server {

std::optional<std::size_t> CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (lead < 0x80) length = 1;
        else if ((lead >> 5) == 0x6) length = 2;
        else if ((lead >> 4) == 0xE) length = 3;
        else if ((lead >> 3) == 0x1E) length = 4;
        else return std::nullopt;
        if (i + length > text.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return std::nullopt;
        }
        i += length;
        ++count;
    }
    return count;
}

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {
bool IsWordByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x80 || (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_';
}
}  // namespace

bool ContainsWholeWord(std::string_view text, std::string_view word) {
    if (word.empty()) return false;
    const std::string haystack = AsciiLower(text);
    const std::string needle = AsciiLower(word);
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        const bool startOk = at == 0 || !IsWordByte(haystack[at - 1]);
        const std::size_t end = at + needle.size();
        const bool endOk = end == haystack.size() || !IsWordByte(haystack[end]);
        if (startOk && endOk) return true;
    }
    return false;
}

bool IsValidEmailAddress(std::string_view address) {
    if (address.size() < 3 || address.size() > 254) return false;
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0 || address.find('@', at + 1) != std::string_view::npos) return false;
    for (char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"') return false;
    }
    const std::string_view domain = address.substr(at + 1);
    const std::size_t dot = domain.find('.');
    return dot != std::string_view::npos && dot > 0 && domain.back() != '.' && domain.find("..") == std::string_view::npos;
}

}  // namespace riffline::server
