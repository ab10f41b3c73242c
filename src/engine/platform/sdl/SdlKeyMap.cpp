#include "engine/platform/sdl/SdlKeyMap.h"

#include <array>
#include <utility>

namespace engine {
namespace {

constexpr std::pair<SDL_Scancode, Key> NAMED[] = {
    {SDL_SCANCODE_SPACE, Key::SPACE},
    {SDL_SCANCODE_RETURN, Key::ENTER},
    {SDL_SCANCODE_KP_ENTER, Key::ENTER},
    {SDL_SCANCODE_ESCAPE, Key::ESCAPE},
    {SDL_SCANCODE_TAB, Key::TAB},
    {SDL_SCANCODE_BACKSPACE, Key::BACKSPACE},
    {SDL_SCANCODE_DELETE, Key::DELETE_KEY},
    {SDL_SCANCODE_INSERT, Key::INSERT},
    {SDL_SCANCODE_HOME, Key::HOME},
    {SDL_SCANCODE_END, Key::END},
    {SDL_SCANCODE_PAGEUP, Key::PAGE_UP},
    {SDL_SCANCODE_PAGEDOWN, Key::PAGE_DOWN},
    {SDL_SCANCODE_LEFT, Key::LEFT_ARROW},
    {SDL_SCANCODE_RIGHT, Key::RIGHT_ARROW},
    {SDL_SCANCODE_UP, Key::UP_ARROW},
    {SDL_SCANCODE_DOWN, Key::DOWN_ARROW},
    {SDL_SCANCODE_LSHIFT, Key::LEFT_SHIFT},
    {SDL_SCANCODE_RSHIFT, Key::RIGHT_SHIFT},
    {SDL_SCANCODE_LCTRL, Key::LEFT_CTRL},
    {SDL_SCANCODE_RCTRL, Key::RIGHT_CTRL},
    {SDL_SCANCODE_LALT, Key::LEFT_ALT},
    {SDL_SCANCODE_RALT, Key::RIGHT_ALT},
    {SDL_SCANCODE_MINUS, Key::MINUS},
    {SDL_SCANCODE_EQUALS, Key::EQUALS},
    {SDL_SCANCODE_LEFTBRACKET, Key::LEFT_BRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, Key::RIGHT_BRACKET},
    {SDL_SCANCODE_SEMICOLON, Key::SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, Key::QUOTE},
    {SDL_SCANCODE_COMMA, Key::COMMA},
    {SDL_SCANCODE_PERIOD, Key::PERIOD},
    {SDL_SCANCODE_SLASH, Key::SLASH},
    {SDL_SCANCODE_BACKSLASH, Key::BACKSLASH},
    {SDL_SCANCODE_GRAVE, Key::BACKQUOTE},
};

// Index = SDL scancode; filled once from the runs of letters, digits and function keys and the table.
const std::array<Key, SDL_NUM_SCANCODES>& Table() {
    static const std::array<Key, SDL_NUM_SCANCODES> table = [] {
        std::array<Key, SDL_NUM_SCANCODES> t{};
        for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<Key>(static_cast<int>(Key::A) + i);
        // SDL numbers 1..9 then 0; the engine 0..9.
        for (int i = 0; i < 9; ++i)
            t[SDL_SCANCODE_1 + i] = static_cast<Key>(static_cast<int>(Key::DIGIT1) + i);
        t[SDL_SCANCODE_0] = Key::DIGIT0;
        for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<Key>(static_cast<int>(Key::F1) + i);
        for (const auto& [code, key] : NAMED) t[code] = key;
        return t;
    }();
    return table;
}

}  // namespace

Key SdlKeyMap::FromScancode(SDL_Scancode scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return Key::NONE;
    return Table()[static_cast<size_t>(scancode)];
}

SDL_Scancode SdlKeyMap::ToScancode(Key key) {
    if (key == Key::NONE) return SDL_SCANCODE_UNKNOWN;
    const auto& t = Table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] == key) return static_cast<SDL_Scancode>(i);
    return SDL_SCANCODE_UNKNOWN;
}

}  // namespace engine
