// riffline: starts the application shell on the chosen platform and runs the frame loop.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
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

// Plays the chart with the perfect bot and prints the result as one JSON object on stdout.
int RunAutoplay(const CommandLine& cl) {
    std::ifstream in(cl.chartFile, std::ios::binary);
    if (!in) {
        std::cerr << "riffline: cannot read the chart " << cl.chartFile << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    Autoplay::Options options;
    options.chartText = text.str();
    options.identifier = std::filesystem::path(cl.chartFile).stem().string();
    options.audioSeconds = cl.audioSeconds;
    options.pressOffsetSeconds = cl.pressOffsetMs / 1000.0;
    if (cl.noteSpeed) options.noteSpeedSeconds = static_cast<float>(*cl.noteSpeed);
    options.fps = cl.fps;
    options.difficulty = static_cast<int>(cl.difficulty);
    engine::Log::SetEchoToStderr(false);
    Autoplay::Result result = Autoplay::Run(options);
    if (!result.error.empty()) {
        std::cerr << "riffline: autoplay of " << cl.chartFile << " failed: " << result.error << "\n";
        return 1;
    }
    std::cout << result.ToJson() << std::endl;
    return 0;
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
    if (cl->autoplay) return RunAutoplay(*cl);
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
