#include "engine/app/Application.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/app/Log.h"

namespace engine {
namespace {

struct AppState {
    int targetFrameRate = -1;
    bool quit = false;
    std::string version = "0.0.0";
    std::string platform = "Linux";
    std::filesystem::path data = Application::DefaultDataPath();
    std::filesystem::path cache = Application::DefaultCachePath();
    std::string deviceId;
    std::string lastUrl;
    std::function<void(const std::string&)> openUrl;
    std::function<bool(const std::filesystem::path&)> capture;
};

AppState& State() {
    static AppState state;
    return state;
}

std::filesystem::path XdgFolder(const char* variable, const char* fallbackUnderHome) {
    if (const char* v = std::getenv(variable); v && *v) return std::filesystem::path(v) / "riffline";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / fallbackUnderHome / "riffline";
}

}  // namespace

int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
void Application::Quit() { State().quit = true; }
bool Application::quitRequested() { return State().quit; }
void Application::ResetQuit() { State().quit = false; }
const std::string& Application::version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
const std::string& Application::platformName() { return State().platform; }
void Application::SetPlatformName(std::string name) { State().platform = std::move(name); }
const std::filesystem::path& Application::dataPath() { return State().data; }
const std::filesystem::path& Application::cachePath() { return State().cache; }

void Application::SetPaths(std::filesystem::path data, std::filesystem::path cache) {
    State().data = std::move(data);
    State().cache = std::move(cache);
    State().deviceId.clear();
}

std::filesystem::path Application::DefaultDataPath() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path Application::DefaultCachePath() { return XdgFolder("XDG_CACHE_HOME", ".cache"); }

std::string Application::deviceUniqueIdentifier() {
    AppState& s = State();
    if (!s.deviceId.empty()) return s.deviceId;
    std::filesystem::path file = s.data / "device-id";
    if (std::ifstream in(file); in && std::getline(in, s.deviceId) && s.deviceId.size() == 32) return s.deviceId;
    std::random_device rd;
    std::ostringstream id;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", rd());
        id << part;
    }
    s.deviceId = id.str();
    std::error_code ec;
    std::filesystem::create_directories(s.data, ec);
    std::ofstream out(file, std::ios::trunc);
    out << s.deviceId << '\n';
    if (!out) Log::Warning("Could not keep the device identifier in " + file.string());
    return s.deviceId;
}

void Application::OpenURL(const std::string& url) {
    State().lastUrl = url;
    Log::Info("Open address: " + url);
    if (State().openUrl) State().openUrl(url);
}

const std::string& Application::lastOpenedURL() { return State().lastUrl; }

void Application::SetOpenURLHandler(std::function<void(const std::string&)> handler) {
    State().openUrl = std::move(handler);
}

bool Application::CaptureScreenshot(const std::filesystem::path& file) {
    if (!State().capture) {
        Log::Warning("No screen capture on this platform: " + file.string() + " was not written");
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return State().capture(file);
}

void Application::SetScreenCaptureHandler(std::function<bool(const std::filesystem::path&)> handler) {
    State().capture = std::move(handler);
}

}  // namespace engine
