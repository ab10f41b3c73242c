// The game controllers SDL knows: each is opened when it is connected (and those present at start),
// closed when it goes; its buttons reach the input system as gamepad buttons, its left stick as D-pad
// presses once pushed past half way.
#pragma once

#include <SDL.h>

#include <vector>

namespace engine {

class InputSystem;

class SdlGameControllers {
public:
    SdlGameControllers() = default;
    ~SdlGameControllers();
    SdlGameControllers(const SdlGameControllers&) = delete;
    SdlGameControllers& operator=(const SdlGameControllers&) = delete;

    // Starts SDL's controller subsystem and opens the controllers already connected.
    void Initialise();
    void Shutdown();
    // True when the event was a controller's (and has been handled).
    bool Handle(const SDL_Event& e, InputSystem& input, double time);
    size_t openCount() const { return open_.size(); }

private:
    struct Pad {
        SDL_GameController* controller;
        SDL_JoystickID id;
        int stickX = 0, stickY = 0;  // -1, 0, 1: the stick's direction as D-pad presses
    };
    void Open(int deviceIndex);
    void Close(SDL_JoystickID id);
    Pad* Find(SDL_JoystickID id);
    std::vector<Pad> open_;
    bool started_ = false;
};

}  // namespace engine
