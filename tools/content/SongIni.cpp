#include "SongIni.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace content {

namespace {

std::string Trim(const std::string& s) {
    const auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
    auto from = std::find_if_not(s.begin(), s.end(), isSpace);
    auto to = std::find_if_not(s.rbegin(), s.rend(), isSpace).base();
    return from < to ? std::string(from, to) : std::string();
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

SongIni SongIni::Parse(const std::string& source) {
    SongIni ini;
    std::istringstream in(source.rfind("\xEF\xBB\xBF", 0) == 0 ? source.substr(3) : source);
    bool inSong = false;
    for (std::string raw; std::getline(in, raw);) {
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            inSong = Lower(Trim(line.substr(1, line.size() - 2))) == "song";
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSong || equals == std::string::npos) continue;
        ini.values_[Lower(Trim(line.substr(0, equals)))] = Trim(line.substr(equals + 1));
    }
    return ini;
}

std::optional<std::string> SongIni::Text(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.empty()) return std::nullopt;
    return it->second;
}

long long SongIni::Number(const std::string& key, long long fallback) const {
    auto text = Text(key);
    if (!text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    return end && *end == '\0' ? value : fallback;
}

}  // namespace content
