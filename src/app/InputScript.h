// A scripted list of input for riffline runs (--input-script FILE), one command a line:
//
//   at 6            wait until 6 s of game time have passed since the start
//   wait 0.5        wait half a second more
//   until @Name 30  wait until an active object named Name exists, at most 30 s of real time (default
//                   60; a wait that ends by time is logged as a warning): content that loads in the
//                   background arrives after an unknown number of headless frames
//   key enter       press and release a key (its control name: enter, escape, downArrow, a, f1…)
//   keydown d       press a key and keep it down …
//   keyup d         … until it is released
//   text "Ärger"    type text (UTF-8), as the keyboard or an input method commits it
//   click 640 360   a left click at a window pixel (origin top-left)
//   click @Name     a left click in the middle of the interface object named Name
//   wheel -3        wheel notches over the mouse position (positive = up)
//   pad south       press and release a game-controller button (south, east, west, north, up, down,
//                   left, right, start, back)
//   screenshot F    save a PNG of the frame
//   log "message"   write a line to the game's log
//   quit            end the run
//
// Blank lines and text after '#' are ignored. Commands run in order, one a frame; a press is released on
// the next frame. Every command is logged ("Input script: …"), and so is each scene that becomes active.
// A headless run that plays a script keeps game time to the machine's clock, so that what loads in the
// background arrives when it would on a desktop.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Result.h"

struct InputScriptStep {
    enum class Kind {
        At,
        Wait,
        Until,
        Key,
        KeyDown,
        KeyUp,
        Text,
        Click,
        ClickObject,
        Wheel,
        Pad,
        Screenshot,
        Log,
        Quit
    };
    Kind kind = Kind::Wait;
    double seconds = 0;  // At, Wait
    int key = 0;         // Key*, Pad: engine::Key / engine::GamepadButton
    float x = 0, y = 0;  // Click (window pixels, top-left origin), Wheel (y)
    std::string text;    // Text, ClickObject (the name), Screenshot (file), Log
    int line = 0;
};

class InputScript {
public:
    using Steps = engine::Result<std::vector<InputScriptStep>>;
    // Parses the script; an InvalidArgument error naming the line of the first mistake.
    static Steps Parse(const std::string& text);
    // Reads and parses a script file; NotFound when it cannot be read.
    static Steps Load(const std::string& file);
};
