// Keyboard keys, named by position on a US layout, and their control names ("d", "space") as used in
// control paths ("<Keyboard>/d") and their display names ("D", "Space") as shown to a player.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum class Key : uint16_t {
    NONE = 0,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    DIGIT0,
    DIGIT1,
    DIGIT2,
    DIGIT3,
    DIGIT4,
    DIGIT5,
    DIGIT6,
    DIGIT7,
    DIGIT8,
    DIGIT9,
    SPACE,
    ENTER,
    ESCAPE,
    TAB,
    BACKSPACE,
    DELETE_KEY,
    INSERT,
    HOME,
    END,
    PAGE_UP,
    PAGE_DOWN,
    LEFT_ARROW,
    RIGHT_ARROW,
    UP_ARROW,
    DOWN_ARROW,
    LEFT_SHIFT,
    RIGHT_SHIFT,
    LEFT_CTRL,
    RIGHT_CTRL,
    LEFT_ALT,
    RIGHT_ALT,
    MINUS,
    EQUALS,
    LEFT_BRACKET,
    RIGHT_BRACKET,
    SEMICOLON,
    QUOTE,
    COMMA,
    PERIOD,
    SLASH,
    BACKSLASH,
    BACKQUOTE,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    COUNT
};

// "d", "space", "leftArrow"; empty for NONE.
std::string_view KeyControlName(Key key);
// Case-insensitive inverse of KeyControlName; NONE when unknown.
Key KeyFromControlName(std::string_view name);
// "D", "Space", "Left Arrow".
std::string_view KeyDisplayName(Key key);

}  // namespace engine
