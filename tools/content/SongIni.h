// Reads a guitar song folder's `song.ini`: `key = value` lines under a `[song]` section (keys compared
// without case; a UTF-8 byte-order mark, CRLF line ends and ';' or '#' comment lines are accepted).
#pragma once

#include <map>
#include <optional>
#include <string>

namespace content {

class SongIni {
public:
    static SongIni Parse(const std::string& text);

    // The value of `key` (lower case) in the [song] section, when present and not empty.
    std::optional<std::string> Text(const std::string& key) const;
    // A whole number; `fallback` when absent or not a number.
    long long Number(const std::string& key, long long fallback) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace content
