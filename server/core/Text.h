// Small text utilities of the service: UTF-8 checks and counting, ASCII case folding.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace riffline::server {

// Number of code points of valid UTF-8 text; nullopt when `text` is not valid UTF-8.
std::optional<std::size_t> CountCodePoints(std::string_view text);
// `text` with ASCII letters lower-cased; other bytes unchanged.
std::string AsciiLower(std::string_view text);
// True when `text` holds `word` (ASCII case-insensitive) as a whole word: not preceded or followed by a
// letter or digit of any script (bytes of multi-byte characters count as letters).
bool ContainsWholeWord(std::string_view text, std::string_view word);
// True for a plausible e-mail address: one '@', a local part, a dotted domain, no spaces or controls.
bool IsValidEmailAddress(std::string_view address);

}  // namespace riffline::server
