// Application services: target frame rate, quitting, version and platform names, the data and cache
// folders, and a stable device identifier. The platform layer reads these; game code sets them.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Application {
public:
    // Frames per second the platform paces to; -1 = the platform's default (vsync or 60).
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
};

}  // namespace engine
