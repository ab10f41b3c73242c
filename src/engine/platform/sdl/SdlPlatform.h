// The desktop platform: an SDL2 window and renderer (GPU, or SDL's software renderer when forced or
// when no GPU renderer starts), the audio output handed to the runtime's audio system (the PulseAudio
// server itself where one runs, SDL's audio device otherwise), and keyboard, mouse and touch events
// queued into the input system stamped on this platform's clock.
//
//   engine::SdlPlatform platform({.widthPixels = 1920, .heightPixels = 1080});
//   if (!platform.Initialise()) return 1;   // after the runtime exists: the audio device goes to it
//   engine::RunFrameLoop(platform, runtime, 0);
//
// EndFrame draws the scenes (SceneRenderer → SdlRenderer), presents, and paces to
// Application::targetFrameRate: the display's refresh through vsync (or the display mode's rate without
// it), a number of frames per second by a precise sleep with vsync off, or unlimited.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlGameControllers.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/platform/sdl/X11EventTime.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

// Which audio output the platform opens. AUTOMATIC: the PulseAudio server (or PipeWire's) when one
// answers and SDL_AUDIODRIVER names no other driver, else SDL's device; RIFFLINE_AUDIO_BACKEND=sdl or
// =pulseaudio in the environment decides instead.
enum class AudioBackend { AUTOMATIC, PULSE_AUDIO, SDL };

struct SdlPlatformOptions {
    std::string title = "Riffline";
    int widthPixels = 1280;
    int heightPixels = 720;
    bool fullscreen = false;  // desktop-sized borderless fullscreen
    bool vsync = true;
    bool softwareRenderer = false;  // force SDL's software renderer
    // Draw in software when the machine has no GPU device (a GL renderer would be Mesa rasterizing on the
    // processor: slower than the software path and ~100 MB larger). SDL_RENDER_DRIVER still decides.
    bool softwareWithoutGpu = true;
    bool resizable = true;
    bool openAudio = true;  // open the audio output and hand it to the runtime's audio system
    AudioBackend audioBackend = AudioBackend::AUTOMATIC;
    // Presses carry the window system's own event time where it gives one (X11); off: SDL's poll time.
    bool sourceTimestamps = true;
    // Rate and buffer size for either output; the latency and fallback settings are SDL's alone (the
    // sound server measures its latency itself).
    SdlAudioSettings audio;
};

class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(SdlPlatformOptions options = {});
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    std::string Name() const override { return "SDL"; }
    bool Initialise() override;
    void Shutdown() override;
    double BeginFrame() override;
    void EndFrame() override;
    double Now() const override;

    // Polls SDL's events into the input system (BeginFrame does it; tests may call it alone).
    void PumpEvents();
    // Draws the current scenes into the back buffer without presenting.
    void Render();
    // Renders the current scenes and reads the back buffer: RGBA bytes, row after row, top row first.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    // Renders the current scenes and saves them as a PNG (pixels read before presenting); false with a
    // logged reason when it cannot.
    bool SaveScreenshot(const std::string& path);

    // Drawable size in pixels (what the camera and canvases map onto).
    int widthPixels() const { return outputWidth_; }
    int heightPixels() const { return outputHeight_; }
    // "software", "opengl", "opengles2"…; empty before Initialise.
    const std::string& rendererName() const { return rendererName_; }
    bool vsyncActive() const { return vsyncActive_; }
    // Key and button presses carry the X server's own time (otherwise SDL's, taken when polled).
    bool pressTimesFromXServer() const { return x11Time_.enabled(); }
    SDL_Window* window() const { return window_; }
    SdlRenderer* renderer() const { return renderer_.get(); }
    const DrawList& drawList() const { return drawList_; }
    // The audio device the runtime's audio system is using, when it is this platform's.
    SdlAudioDevice* audioDevice() const;
    // The platform that is running, or null.
    static SdlPlatform* Active();

private:
    void HandleEvent(const SDL_Event& e);
    // Starts or stops SDL's text input as a text field wants it.
    void FollowTextInput();
    void UpdateOutputSize();
    Vector2 WindowToScreen(float x, float y) const;
    int FingerSlot(SDL_FingerID finger, bool create);
    void Pace();
    void OpenAudio();
    // Turns the renderer's vsync on for the display-refresh rate and off for any other.
    void ApplyVsync(bool on);
    int DisplayRefreshRate() const;

    SdlPlatformOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SceneRenderer sceneRenderer_;
    DrawList drawList_;
    std::string rendererName_;
    bool vsyncActive_ = false;
    bool initialised_ = false;
    bool ownsSdl_ = false;
    int outputWidth_ = 0, outputHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    double lastFrameStart_ = -1;
    double nextFrameDue_ = -1;
    // Touch fingers get engine ids from 1 (0 is the mouse).
    std::array<SDL_FingerID, 16> fingers_{};
    std::array<bool, 16> fingerUsed_{};
    SdlGameControllers controllers_;
    bool textInputOn_ = false;
    X11EventTime x11Time_;
    AudioDevice* audioOpened_ = nullptr;  // the output this platform handed to the audio system
};

}  // namespace engine
