// The interface each platform backend fills: the desktop (SDL: window, renderer, audio device, input)
// and the headless one (no window, simulated clock, injected input). Scenes run unchanged on both.
#pragma once

#include <string>

namespace engine {

class Platform {
public:
    virtual ~Platform() = default;
    virtual std::string Name() const = 0;
    // Opens what the platform needs (window, audio device); false with a logged reason on failure.
    virtual bool Initialise() = 0;
    virtual void Shutdown() {}
    // Starts a frame: gathers input and window events; returns the frame's duration in seconds.
    virtual double BeginFrame() = 0;
    // Ends a frame: draws, presents and waits for the next frame's turn.
    virtual void EndFrame() = 0;
    // Seconds on the platform's monotonic clock (simulated when headless). Input events carry this time.
    virtual double Now() const = 0;
};

}  // namespace engine
