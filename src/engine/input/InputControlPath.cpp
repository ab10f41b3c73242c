#include "engine/input/InputControlPath.h"

#include <cctype>

namespace engine {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "<Keyboard>/d" -> ("Keyboard", "d"); a path without a device part has an empty device.
void Split(std::string_view path, std::string_view& device, std::string_view& control) {
    device = {};
    control = path;
    if (!path.empty() && path.front() == '<') {
        size_t close = path.find('>');
        if (close != std::string_view::npos) {
            device = path.substr(1, close - 1);
            control = path.substr(close + 1);
            if (!control.empty() && control.front() == '/') control.remove_prefix(1);
        }
    }
}

// "leftButton" -> "Left Button".
std::string Words(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        char ch = name[i];
        if (ch == '/') {
            out += ' ';
            continue;
        }
        if (i > 0 && std::isupper(static_cast<unsigned char>(ch)) && name[i - 1] != '/') out += ' ';
        out += (i == 0 || name[i - 1] == '/')
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch)))
                   : ch;
    }
    return out;
}

}  // namespace

std::string InputControlPath::ForKey(Key key) {
    return "<Keyboard>/" + std::string(KeyControlName(key));
}

Key InputControlPath::ToKey(std::string_view path) {
    std::string_view device, control;
    Split(path, device, control);
    if (!EqualsIgnoreCase(device, "Keyboard")) return Key::NONE;
    return KeyFromControlName(control);
}

std::string InputControlPath::ToHumanReadableString(std::string_view path, bool omitDevice) {
    std::string_view device, control;
    Split(path, device, control);
    std::string text;
    Key key = EqualsIgnoreCase(device, "Keyboard") ? KeyFromControlName(control) : Key::NONE;
    text = key != Key::NONE ? std::string(KeyDisplayName(key)) : Words(control);
    if (!omitDevice && !device.empty()) text += " [" + std::string(device) + "]";
    return text;
}

bool InputControlPath::Matches(std::string_view a, std::string_view b) {
    std::string_view da, ca, db, cb;
    Split(a, da, ca);
    Split(b, db, cb);
    return EqualsIgnoreCase(da, db) && EqualsIgnoreCase(ca, cb);
}

}  // namespace engine
