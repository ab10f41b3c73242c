#include "engine/platform/sdl/SdlGameControllers.h"

#include <string>

#include "engine/app/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {
namespace {

constexpr Sint16 STICK_THRESHOLD = 16384;

bool ToButton(Uint8 sdl, GamepadButton& out) {
    switch (sdl) {
        case SDL_CONTROLLER_BUTTON_A:
            out = GamepadButton::SOUTH;
            return true;
        case SDL_CONTROLLER_BUTTON_B:
            out = GamepadButton::EAST;
            return true;
        case SDL_CONTROLLER_BUTTON_X:
            out = GamepadButton::WEST;
            return true;
        case SDL_CONTROLLER_BUTTON_Y:
            out = GamepadButton::NORTH;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            out = GamepadButton::DPAD_UP;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            out = GamepadButton::DPAD_DOWN;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            out = GamepadButton::DPAD_LEFT;
            return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            out = GamepadButton::DPAD_RIGHT;
            return true;
        case SDL_CONTROLLER_BUTTON_START:
            out = GamepadButton::START;
            return true;
        case SDL_CONTROLLER_BUTTON_BACK:
            out = GamepadButton::BACK;
            return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            out = GamepadButton::LEFT_SHOULDER;
            return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            out = GamepadButton::RIGHT_SHOULDER;
            return true;
        default:
            return false;
    }
}

int StickDirection(Sint16 v) {
    return v > STICK_THRESHOLD ? 1 : v < -STICK_THRESHOLD ? -1 : 0;
}

}  // namespace

SdlGameControllers::~SdlGameControllers() {
    Shutdown();
}

void SdlGameControllers::Initialise() {
    if (started_) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());
        return;
    }
    started_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

void SdlGameControllers::Shutdown() {
    for (Pad& p : open_) SDL_GameControllerClose(p.controller);
    open_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

SdlGameControllers::Pad* SdlGameControllers::Find(SDL_JoystickID id) {
    for (Pad& p : open_)
        if (p.id == id) return &p;
    return nullptr;
}

void SdlGameControllers::Open(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (Find(id)) {
        SDL_GameControllerClose(c);
        return;
    }
    open_.push_back({c, id});
    const char* name = SDL_GameControllerName(c);
    Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
}

void SdlGameControllers::Close(SDL_JoystickID id) {
    for (auto it = open_.begin(); it != open_.end(); ++it)
        if (it->id == id) {
            SDL_GameControllerClose(it->controller);
            open_.erase(it);
            Log::Info("Game controller disconnected");
            return;
        }
}

bool SdlGameControllers::Handle(const SDL_Event& e, InputSystem& input, double time) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Open(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Close(e.cdevice.which);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            GamepadButton b{};
            if (ToButton(e.cbutton.button, b))
                input.QueueGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN, time);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            Pad* pad = Find(e.caxis.which);
            if (!pad) return true;
            const int dir = StickDirection(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX && dir != pad->stickX) {
                if (pad->stickX != 0)
                    input.QueueGamepadButton(
                        pad->stickX > 0 ? GamepadButton::DPAD_RIGHT : GamepadButton::DPAD_LEFT, false, time);
                if (dir != 0)
                    input.QueueGamepadButton(dir > 0 ? GamepadButton::DPAD_RIGHT : GamepadButton::DPAD_LEFT,
                                             true, time);
                pad->stickX = dir;
            } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY && dir != pad->stickY) {
                // SDL's y axis grows downwards.
                if (pad->stickY != 0)
                    input.QueueGamepadButton(
                        pad->stickY > 0 ? GamepadButton::DPAD_DOWN : GamepadButton::DPAD_UP, false, time);
                if (dir != 0)
                    input.QueueGamepadButton(dir > 0 ? GamepadButton::DPAD_DOWN : GamepadButton::DPAD_UP,
                                             true, time);
                pad->stickY = dir;
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace engine
