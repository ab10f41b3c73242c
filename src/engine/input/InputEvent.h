// A raw input event as a platform backend delivers it, stamped with the platform clock.
#pragma once

#include <cstring>
#include <string_view>

#include "engine/input/GamepadButton.h"
#include "engine/input/Key.h"
#include "engine/input/TouchPhase.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class InputEventType {
    KEY,
    TOUCH,
    MOUSE_BUTTON,
    MOUSE_MOVE,
    ACCELERATION,
    TEXT,            // committed text from the keyboard or the input method
    COMPOSITION,     // the input method's text being composed (empty: composition ended)
    WHEEL,           // mouse wheel or touchpad scroll
    GAMEPAD_BUTTON,  // a game controller's button
};

struct InputEvent {
    // Longest UTF-8 text one event carries; longer text arrives as several events.
    static constexpr size_t TEXT_CAPACITY = 32;

    InputEventType type = InputEventType::KEY;
    // Platform seconds (Platform::Now base) at which it happened.
    double time = 0;
    Key key = Key::NONE;                          // KEY
    bool pressed = false;                         // KEY, MOUSE_BUTTON (left button only), GAMEPAD_BUTTON
    bool repeat = false;                          // KEY: the platform's auto-repeat of a held key
    int fingerId = 0;                             // TOUCH
    TouchPhase phase = TouchPhase::BEGAN;         // TOUCH
    Vector2 position;                             // TOUCH, MOUSE_*: screen pixels, origin bottom-left
    Vector3 acceleration;                         // ACCELERATION: in g, device axes
    Vector2 wheel;                                // WHEEL: notches, positive = up / right
    GamepadButton button = GamepadButton::SOUTH;  // GAMEPAD_BUTTON
    int compositionCursor = 0;                    // COMPOSITION: caret, in code points into the text
    char text[TEXT_CAPACITY + 1] = {};            // TEXT, COMPOSITION: UTF-8, zero-terminated

    std::string_view Text() const { return {text, std::strlen(text)}; }
    // Copies at most TEXT_CAPACITY bytes, never cutting a UTF-8 sequence in two.
    void SetText(std::string_view s) {
        size_t n = s.size() < TEXT_CAPACITY ? s.size() : TEXT_CAPACITY;
        while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
        std::memcpy(text, s.data(), n);
        text[n] = '\0';
    }
};

}  // namespace engine
