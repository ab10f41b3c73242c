#include "engine/platform/sdl/SdlPlatform.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Clipboard.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/sdl/PulseAudioDevice.h"
#include "engine/platform/sdl/SdlClock.h"
#include "engine/platform/sdl/SdlKeyMap.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/TextMetrics.h"

namespace engine {
namespace {

// A GPU a renderer could use: a DRM device or NVIDIA's own device node.
bool HasGpuDevice() {
#ifdef __linux__
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec);
#else
    return true;
#endif
}

SdlPlatform* active = nullptr;
constexpr double MAX_FRAME_SECONDS = 0.25;

// Sleeps until `deadline` on the platform clock: SDL_Delay for whole milliseconds, then yields for the
// last one (never a busy wait longer than that).
void SleepUntil(double deadline) {
    for (;;) {
        const double left = deadline - SdlClock::Now();
        if (left <= 0) return;
        if (left > 0.0015) {
            SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        } else {
            std::this_thread::yield();
        }
    }
}

}  // namespace

SdlPlatform::SdlPlatform(SdlPlatformOptions options) : options_(std::move(options)) {}

SdlPlatform::~SdlPlatform() {
    Shutdown();
}

SdlPlatform* SdlPlatform::Active() {
    return active;
}

double SdlPlatform::Now() const {
    return SdlClock::Now();
}

bool SdlPlatform::Initialise() {
    if (initialised_) return true;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches, not also as a mouse
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("The window system couldn't start: ") + SDL_GetError() +
                   " (with no display, set SDL_VIDEODRIVER=dummy or run under xvfb-run)");
        return false;
    }
    ownsSdl_ = true;
    if (TTF_Init() != 0) Log::Warning(std::string("Text drawing couldn't start: ") + TTF_GetError());
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        Log::Warning(std::string("PNG loading couldn't start: ") + IMG_GetError());

    Uint32 windowFlags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.resizable) windowFlags |= SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) windowFlags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               options_.widthPixels, options_.heightPixels, windowFlags);
    if (!window_) {
        Log::Error(std::string("The window couldn't be opened: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    const Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    bool software = options_.softwareRenderer;
    const char* chosenDriver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!software && options_.softwareWithoutGpu && !(chosenDriver && *chosenDriver) && !HasGpuDevice()) {
        software = true;
        Log::Info("No GPU device found: drawing in software");
    }
    // In software the window's pixels stay in memory shared with the X server, not in a GL texture
    // (which would bring in the GL driver only to show them).
    if (software) SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    if (!software) sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!sdlRenderer_) {
        if (!software)
            Log::Warning(std::string("No GPU renderer (") + SDL_GetError() + "); drawing in software");
        sdlRenderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    }
    if (!sdlRenderer_) {
        Log::Error(std::string("No renderer could be created: ") + SDL_GetError());
        Shutdown();
        return false;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdlRenderer_, &info);
    rendererName_ = info.name ? info.name : "";
    vsyncActive_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);

    SdlClock::Calibrate();
    if (options_.sourceTimestamps) {
        x11Time_.Enable(window_);
    } else {
        Log::Info("Input timestamps: SDL's event time when polled");
    }
    UpdateOutputSize();
    initialised_ = true;
    active = this;
    const char* video = SDL_GetCurrentVideoDriver();
    Log::Info("Window " + std::to_string(outputWidth_) + "x" + std::to_string(outputHeight_) +
              ", video driver " + (video ? video : "?") + ", renderer " + rendererName_ +
              (vsyncActive_ ? ", vsync" : ", no vsync"));
    // Text input runs only while a text field is being edited (SDL starts it by default).
    SDL_StopTextInput();
    textInputOn_ = false;
    controllers_.Initialise();
    Clipboard::SetHandlers(
        [] {
            char* t = SDL_GetClipboardText();
            std::string s = t ? t : "";
            SDL_free(t);
            return s;
        },
        [](const std::string& s) { SDL_SetClipboardText(s.c_str()); });
    TextMetrics::SetMeasurer([this](std::string_view text, const std::string& font, float pixels) {
        return renderer_ ? renderer_->MeasureText(text, font, pixels)
                         : TextMetrics::EstimatedWidth(text, pixels);
    });
    // The screen capture and the address handler of the application services go through this window.
    Application::SetScreenCaptureHandler(
        [this](const std::filesystem::path& file) { return SaveScreenshot(file.string()); });
    Application::SetOpenURLHandler([](const std::string& url) { SDL_OpenURL(url.c_str()); });

    if (options_.openAudio && Runtime::HasCurrent()) OpenAudio();
    return true;
}

namespace {

// Whether to try the sound server first: unless told otherwise, wherever SDL would not be made to use
// another driver (the dummy and disk drivers of tests and measurements).
bool WantsSoundServer(AudioBackend backend) {
    if (backend == AudioBackend::AUTOMATIC) {
        if (const char* forced = std::getenv("RIFFLINE_AUDIO_BACKEND"); forced && *forced) {
            if (std::string_view(forced) == "sdl") return false;
            if (std::string_view(forced) == "pulseaudio") return true;
            Log::Warning(std::string("RIFFLINE_AUDIO_BACKEND=") + forced + " is neither sdl nor pulseaudio");
        }
        const char* driver = std::getenv("SDL_AUDIODRIVER");
        const std::string_view named = driver ? driver : "";
        return named.empty() || named == "pulseaudio" || named == "pipewire";
    }
    return backend == AudioBackend::PULSE_AUDIO;
}

}  // namespace

void SdlPlatform::OpenAudio() {
    AudioSystem& audio = AudioSystem::Get();
    if (WantsSoundServer(options_.audioBackend)) {
        PulseAudioSettings settings;
        settings.sampleRate = options_.audio.sampleRate;
        settings.bufferFrames = options_.audio.bufferFrames;
        auto device = std::make_unique<PulseAudioDevice>(settings);
        AudioDevice* raw = device.get();
        if (audio.SetDevice(std::move(device), true)) {
            audioOpened_ = raw;
            Log::Info("Audio backend: " + raw->Name() + ", the clock follows the frame the server plays");
            return;
        }
    }
    auto device = std::make_unique<SdlAudioDevice>(options_.audio);
    AudioDevice* raw = device.get();
    if (!audio.SetDevice(std::move(device))) {
        Log::Warning("Continuing without sound: the audio clock follows the frame clock");
        return;
    }
    audioOpened_ = raw;
    Log::Info("Audio backend: " + raw->Name() + ", the clock follows the device's callbacks");
}

void SdlPlatform::Shutdown() {
    if (initialised_) {
        Application::SetScreenCaptureHandler(nullptr);
        Application::SetOpenURLHandler(nullptr);
        Clipboard::SetHandlers(nullptr, nullptr);
        TextMetrics::SetMeasurer(nullptr);
        controllers_.Shutdown();
    }
    if (Runtime::HasCurrent()) {
        if (AudioSystem* audio = Runtime::Current().FindService<AudioSystem>();
            audio && audioOpened_ && &audio->device() == audioOpened_)
            audio->SetDevice(nullptr);
    }
    audioOpened_ = nullptr;
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    sdlRenderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsSdl_) {
        if (TTF_WasInit()) TTF_Quit();
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        ownsSdl_ = false;
    }
    initialised_ = false;
    if (active == this) active = nullptr;
}

SdlAudioDevice* SdlPlatform::audioDevice() const {
    if (!Runtime::HasCurrent()) return nullptr;
    AudioSystem* audio = Runtime::Current().FindService<AudioSystem>();
    return audio ? dynamic_cast<SdlAudioDevice*>(&audio->device()) : nullptr;
}

void SdlPlatform::UpdateOutputSize() {
    if (!window_) return;
    SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
    if (!sdlRenderer_ || SDL_GetRendererOutputSize(sdlRenderer_, &outputWidth_, &outputHeight_) != 0) {
        outputWidth_ = windowWidth_;
        outputHeight_ = windowHeight_;
    }
    Camera::SetScreenSize({static_cast<float>(outputWidth_), static_cast<float>(outputHeight_)});
}

Vector2 SdlPlatform::WindowToScreen(float x, float y) const {
    const float sx =
        windowWidth_ > 0 ? static_cast<float>(outputWidth_) / static_cast<float>(windowWidth_) : 1;
    const float sy =
        windowHeight_ > 0 ? static_cast<float>(outputHeight_) / static_cast<float>(windowHeight_) : 1;
    return {x * sx, static_cast<float>(outputHeight_) - y * sy};
}

int SdlPlatform::FingerSlot(SDL_FingerID finger, bool create) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingerUsed_[i] && fingers_[i] == finger) return static_cast<int>(i);
    if (!create) return -1;
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (!fingerUsed_[i]) {
            fingerUsed_[i] = true;
            fingers_[i] = finger;
            return static_cast<int>(i);
        }
    return -1;
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            Application::Quit();
            return;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            if (renderer_) renderer_->InvalidateLayers();  // their textures' contents are gone
            return;
        case SDL_SYSWMEVENT:
            x11Time_.OnSysWmEvent(e);
            return;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) Application::Quit();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
                UpdateOutputSize();
            return;
        default:
            break;
    }
    if (!Runtime::HasCurrent()) return;
    InputSystem& input = InputSystem::Get();
    const double pollTime = SdlClock::FromEventTimestamp(e.common.timestamp);
    // Presses carry the time they happened at, where the window system tells it.
    const double time = x11Time_.TimeFor(e, pollTime).value_or(pollTime);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const Key key = SdlKeyMap::FromScancode(e.key.keysym.scancode);
            if (key == Key::NONE) return;
            if (e.key.repeat) {
                if (e.type == SDL_KEYDOWN) input.QueueKeyRepeat(key, time);
                return;
            }
            input.QueueKey(key, e.type == SDL_KEYDOWN, time);
            return;
        }
        case SDL_TEXTINPUT:
            input.QueueText(e.text.text, time);
            return;
        case SDL_TEXTEDITING:
            input.QueueComposition(e.edit.text, e.edit.start, time);
            return;
        case SDL_MOUSEWHEEL: {
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.QueueWheel({e.wheel.preciseX * flip, e.wheel.preciseY * flip}, time);
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            input.QueueMouseButton(
                e.type == SDL_MOUSEBUTTONDOWN,
                WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), time);
            return;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            input.QueueMouseMove(
                WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), time);
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (slot < 0) return;
            const Vector2 position{e.tfinger.x * static_cast<float>(outputWidth_),
                                   (1 - e.tfinger.y) * static_cast<float>(outputHeight_)};
            const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::BEGAN
                                     : e.type == SDL_FINGERUP ? TouchPhase::ENDED
                                                              : TouchPhase::MOVED;
            input.QueueTouch(slot + 1, phase, position, time);
            if (e.type == SDL_FINGERUP) fingerUsed_[static_cast<size_t>(slot)] = false;
            return;
        }
        default:
            controllers_.Handle(e, input, time);
            return;
    }
}

void SdlPlatform::FollowTextInput() {
    if (!Runtime::HasCurrent()) return;
    const InputSystem& input = InputSystem::Get();
    const bool wanted = input.textInputWanted();
    if (wanted) {
        float x, y, w, h;
        input.TextInputArea(x, y, w, h);
        // Window coordinates for the input method's candidate window.
        const float sx =
            outputWidth_ > 0 ? static_cast<float>(windowWidth_) / static_cast<float>(outputWidth_) : 1;
        const float sy =
            outputHeight_ > 0 ? static_cast<float>(windowHeight_) / static_cast<float>(outputHeight_) : 1;
        SDL_Rect r{static_cast<int>(x * sx), static_cast<int>(y * sy), static_cast<int>(w * sx),
                   static_cast<int>(h * sy)};
        SDL_SetTextInputRect(&r);
    }
    if (wanted == textInputOn_) return;
    textInputOn_ = wanted;
    if (wanted) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void SdlPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
}

double SdlPlatform::BeginFrame() {
    FollowTextInput();
    PumpEvents();
    const double now = Now();
    double dt = lastFrameStart_ < 0 ? 1.0 / 60.0 : now - lastFrameStart_;
    lastFrameStart_ = now;
    return std::clamp(dt, 0.0, MAX_FRAME_SECONDS);
}

void SdlPlatform::Render() {
    if (!initialised_) return;
    UpdateOutputSize();
    sceneRenderer_.Build(drawList_, {static_cast<float>(outputWidth_), static_cast<float>(outputHeight_)});
    renderer_->Draw(drawList_);
}

void SdlPlatform::EndFrame() {
    if (!initialised_) return;
    Render();
    SDL_RenderPresent(sdlRenderer_);
    Pace();
}

void SdlPlatform::ApplyVsync(bool on) {
    if (on == vsyncActive_ || !sdlRenderer_) return;
    // Only a renderer that had vsync can get it back; a numbered rate always paces itself.
    if (on && !options_.vsync) return;
    if (SDL_RenderSetVSync(sdlRenderer_, on ? 1 : 0) == 0) vsyncActive_ = on;
}

void SdlPlatform::Pace() {
    int fps = Application::targetFrameRate();
    ApplyVsync(fps == Application::DISPLAY_REFRESH);
    if (fps == Application::UNLIMITED) {
        nextFrameDue_ = -1;
        return;
    }
    if (fps < 0) {
        if (vsyncActive_) {
            nextFrameDue_ = -1;
            return;
        }
        fps = DisplayRefreshRate();
    }
    const double period = 1.0 / fps;
    const double now = Now();
    nextFrameDue_ =
        nextFrameDue_ < 0 ? (lastFrameStart_ < 0 ? now : lastFrameStart_) + period : nextFrameDue_ + period;
    // Far behind (a hitch): start the rhythm again from now instead of rushing frames to catch up.
    if (now > nextFrameDue_ + period) nextFrameDue_ = now;
    SleepUntil(nextFrameDue_);
}

int SdlPlatform::DisplayRefreshRate() const {
    SDL_DisplayMode mode{};
    if (window_ && SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

bool SdlPlatform::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    if (!initialised_) return false;
    Render();
    width = outputWidth_;
    height = outputHeight_;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (SDL_RenderReadPixels(sdlRenderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        Log::Error(std::string("The screen couldn't be read: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool SdlPlatform::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h)) return false;
    std::error_code ec;
    if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
        std::filesystem::create_directories(folder, ec);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok)
        Log::Error("The screenshot " + path + " couldn't be saved: " + IMG_GetError());
    else
        Log::Info("Screenshot saved to " + path);
    if (s) SDL_FreeSurface(s);
    return ok;
}

}  // namespace engine
