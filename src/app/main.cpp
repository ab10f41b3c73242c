// riffline: starts the application shell on the chosen platform and runs the frame loop.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/FrameLoop.h"
#include "engine/app/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/Runtime.h"
#include "scenes/Scenes.h"

namespace {

bool PrepareFolders(const std::filesystem::path& data, const std::filesystem::path& cache) {
    std::error_code ec;
    std::filesystem::create_directories(data / "logs", ec);
    if (ec) {
        std::cerr << "riffline: cannot create the data folder " << data << ": " << ec.message() << "\n";
        return false;
    }
    std::filesystem::create_directories(cache, ec);
    if (ec) {
        std::cerr << "riffline: cannot create the cache folder " << cache << ": " << ec.message() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!cl) {
        std::cerr << "riffline: " << error << "\n\n" << CommandLine::Usage();
        return 2;
    }
    if (cl->help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (cl->version) {
        std::cout << "riffline " << RIFFLINE_VERSION << "\n";
        return 0;
    }

    std::filesystem::path data = cl->dataDir.empty() ? engine::Application::DefaultDataPath() : std::filesystem::path(cl->dataDir);
    std::filesystem::path cache = cl->cacheDir.empty() ? engine::Application::DefaultCachePath() : std::filesystem::path(cl->cacheDir);
    if (!PrepareFolders(data, cache)) return 1;
    engine::Application::SetPaths(data, cache);
    engine::Application::SetVersion(RIFFLINE_VERSION);
    engine::Log::OpenFile((data / "logs" / "riffline.log").string());

    if (!cl->headless) {
        std::cerr << "riffline: this build has no desktop window yet; run it with --headless\n";
        return 1;
    }
    engine::Application::SetPlatformName("Headless");
    engine::HeadlessPlatform platform(1.0 / cl->fps);
    if (!platform.Initialise()) return 1;

    SaveData::Open(data);
    int exitCode = 0;
    {
        engine::Runtime runtime;
        scenes::RegisterAll();
        runtime.LoadSceneNow("Intro");
        engine::RunFrameLoop(platform, runtime, cl->frames);
    }
    platform.Shutdown();
    SaveData::Close();
    engine::Log::CloseFile();
    return exitCode;
}
