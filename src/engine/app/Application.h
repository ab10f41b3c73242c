// Application services: target frame rate, quitting, version and platform names, the data and cache
// folders, and a stable device identifier. The platform layer reads these; game code sets them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class Application {
public:
    // Frames per second the platform paces to; DISPLAY_REFRESH (-1) = the display's refresh (vsync; 60
    // where there is none); UNLIMITED (0) = as fast as frames are made.
    static constexpr int DISPLAY_REFRESH = -1;
    static constexpr int UNLIMITED = 0;
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static void Quit();
    static bool quitRequested();
    static void ResetQuit();

    static const std::string& version();
    static void SetVersion(std::string version);
    // "Linux" on the desktop, "Headless" for scripted runs.
    static const std::string& platformName();
    static void SetPlatformName(std::string name);

    static const std::filesystem::path& dataPath();
    static const std::filesystem::path& cachePath();
    static void SetPaths(std::filesystem::path data, std::filesystem::path cache);
    // Default folders: $XDG_DATA_HOME/riffline and $XDG_CACHE_HOME/riffline (or ~/.local/share, ~/.cache).
    static std::filesystem::path DefaultDataPath();
    static std::filesystem::path DefaultCachePath();

    // A random identifier generated on first use and kept in the data folder.
    static std::string deviceUniqueIdentifier();

    // Opens a web or store address with the system's handler (the platform sets it; without one the
    // address is only logged). The last address asked for is kept for tests.
    static void OpenURL(const std::string& url);
    static const std::string& lastOpenedURL();
    static void SetOpenURLHandler(std::function<void(const std::string&)> handler);

    // Captures the screen into a PNG file (folders created); false, logged, when the platform cannot.
    static bool CaptureScreenshot(const std::filesystem::path& file);
    static void SetScreenCaptureHandler(std::function<bool(const std::filesystem::path&)> handler);
};

}  // namespace engine
