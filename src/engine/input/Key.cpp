/*
 * Converts a Key to and from text through one constant table. The enum value is the row index, so
 * key to name is a bounds-checked lookup, while name to key scans the control column and casts the
 * matching index back. The returned views point at string literals, so they stay valid for the
 * whole run.
 */
#include "engine/input/Key.h"

#include <array>
#include <cctype>

namespace engine {

namespace {

struct KeyNames {
    std::string_view control;
    std::string_view display;
};

// Rows must stay in the order of the Key enum: Key::D is 4, so row 4 has to be {"d", "D"}. Adding
// a key in the enum means adding its row at the same place. With too few rows the array still
// compiles, and the last keys get empty names.
constexpr std::array<KeyNames, static_cast<size_t>(Key::COUNT)> NAMES = {{
    {"", ""},
    {"a", "A"},
    {"b", "B"},
    {"c", "C"},
    {"d", "D"},
    {"e", "E"},
    {"f", "F"},
    {"g", "G"},
    {"h", "H"},
    {"i", "I"},
    {"j", "J"},
    {"k", "K"},
    {"l", "L"},
    {"m", "M"},
    {"n", "N"},
    {"o", "O"},
    {"p", "P"},
    {"q", "Q"},
    {"r", "R"},
    {"s", "S"},
    {"t", "T"},
    {"u", "U"},
    {"v", "V"},
    {"w", "W"},
    {"x", "X"},
    {"y", "Y"},
    {"z", "Z"},
    {"0", "0"},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
    {"5", "5"},
    {"6", "6"},
    {"7", "7"},
    {"8", "8"},
    {"9", "9"},
    {"space", "Space"},
    {"enter", "Enter"},
    {"escape", "Escape"},
    {"tab", "Tab"},
    {"backspace", "Backspace"},
    {"delete", "Delete"},
    {"insert", "Insert"},
    {"home", "Home"},
    {"end", "End"},
    {"pageUp", "Page Up"},
    {"pageDown", "Page Down"},
    {"leftArrow", "Left Arrow"},
    {"rightArrow", "Right Arrow"},
    {"upArrow", "Up Arrow"},
    {"downArrow", "Down Arrow"},
    {"leftShift", "Left Shift"},
    {"rightShift", "Right Shift"},
    {"leftCtrl", "Left Control"},
    {"rightCtrl", "Right Control"},
    {"leftAlt", "Left Alt"},
    {"rightAlt", "Right Alt"},
    {"minus", "-"},
    {"equals", "="},
    {"leftBracket", "["},
    {"rightBracket", "]"},
    {"semicolon", ";"},
    {"quote", "'"},
    {"comma", ","},
    {"period", "."},
    {"slash", "/"},
    {"backslash", "\\"},
    {"backquote", "`"},
    {"f1", "F1"},
    {"f2", "F2"},
    {"f3", "F3"},
    {"f4", "F4"},
    {"f5", "F5"},
    {"f6", "F6"},
    {"f7", "F7"},
    {"f8", "F8"},
    {"f9", "F9"},
    {"f10", "F10"},
    {"f11", "F11"},
    {"f12", "F12"},
}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string_view KeyControlName(Key key) {
    // An out-of-range value, Key::COUNT included, gives an empty view instead of reading past the
    // table.
    auto i = static_cast<size_t>(key);
    return i < NAMES.size() ? NAMES[i].control : std::string_view{};
}

std::string_view KeyDisplayName(Key key) {
    auto i = static_cast<size_t>(key);
    return i < NAMES.size() ? NAMES[i].display : std::string_view{};
}

Key KeyFromControlName(std::string_view name) {
    if (name.empty()) return Key::NONE;
    // Starts at 1 because row 0 belongs to NONE. "D" matches "d" at index 4 and returns Key::D.
    for (size_t i = 1; i < NAMES.size(); ++i)
        if (EqualsIgnoreCase(NAMES[i].control, name)) return static_cast<Key>(i);
    return Key::NONE;
}

}  // namespace engine
