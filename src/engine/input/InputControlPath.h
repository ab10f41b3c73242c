// Control paths name one control of one device: "<Keyboard>/d", "<Keyboard>/space", "<Mouse>/leftButton".
// Device and control names compare case-insensitively.
#pragma once

#include <string>
#include <string_view>

#include "engine/input/Key.h"

namespace engine {

class InputControlPath {
public:
    static constexpr std::string_view MOUSE_LEFT_BUTTON = "<Mouse>/leftButton";

    // The path of a key: "<Keyboard>/" + its control name.
    static std::string ForKey(Key key);
    // The key a keyboard path names, or NONE.
    static Key ToKey(std::string_view path);
    // "<Keyboard>/d" -> "D"; with the device kept: "D [Keyboard]". Unknown controls keep their own name.
    static std::string ToHumanReadableString(std::string_view path, bool omitDevice = true);
    // True when both name the same control.
    static bool Matches(std::string_view a, std::string_view b);
};

}  // namespace engine
