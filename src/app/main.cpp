// riffline: prepares the save store, the content catalog and the backend, then runs the scenes on the
// desktop (SDL) or the headless platform; or plays one track by the bot and prints the result.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "app/InputScriptPlayer.h"
#include "app/StartupWiring.h"
#include "content/DownloadCommand.h"
#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/net/Analytics.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/replay/ReplayLibrary.h"
#include "menu/settings/PlayerSettings.h"
#include "records/Track.h"
#include "scenes/Scenes.h"
#include "ui/Screenshot.h"
#ifdef RIFFLINE_HAS_SDL
#include "engine/platform/sdl/SdlOffscreenRenderer.h"
#include "engine/platform/sdl/SdlPlatform.h"
#endif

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

std::vector<std::string> BackendArgs(const CommandLine& cl) {
    std::vector<std::string> args;
    if (!cl.serverUrl.empty()) args.insert(args.end(), {"--server", cl.serverUrl});
    if (!cl.titleId.empty()) args.insert(args.end(), {"--title", cl.titleId});
    return args;
}

GameSession::Options SessionOptions(const CommandLine& cl, bool useBackend) {
    GameSession::Options o;
    o.contentFolder = cl.contentDir;
    o.userContentFolder = engine::Application::dataPath() / "user-content";
    o.backendArgs = BackendArgs(cl);
    o.backendConfigFile = engine::Application::dataPath() / "backend.json";
    o.useBackend = useBackend;
    return o;
}

// Plays the chart file of the command line (its name gives the identifier); false, said, when unreadable.
bool UseChartFile(const CommandLine& cl, Autoplay::Options& options) {
    std::ifstream in(cl.chartFile, std::ios::binary);
    if (!in) {
        std::cerr << "riffline: cannot read the chart " << cl.chartFile << "\n";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    options.chartText = text.str();
    options.identifier = std::filesystem::path(cl.chartFile).stem().string();
    options.audioSeconds = cl.audioSeconds;
    return true;
}

// Starts the session and plays the catalog's track `trackId`; false, said, when either fails.
bool UseCatalogTrack(GameSession& session, const GameSession::Options& sessionOptions,
                     const std::string& trackId, Autoplay::Options& options) {
    if (auto started = session.Start(sessionOptions); !started) {
        std::cerr << "riffline: " << started.error().message << "\n";
        return false;
    }
    auto track = session.FindTrack(trackId);
    if (!track) {
        std::cerr << "riffline: " << track.error().message << "\n";
        return false;
    }
    options.track = *track;
    return true;
}

// Plays a chart file or a catalog track with the perfect bot and prints the result as one JSON object.
int RunAutoplay(const CommandLine& cl) {
    Autoplay::Options options;
    GameSession session;
    if (!cl.trackId.empty()) {
        if (!UseCatalogTrack(session, SessionOptions(cl, !cl.offline), cl.trackId, options)) return 1;
        if (session.signedIn()) options.backendWaitSeconds = 15;
    } else {
        if (!UseChartFile(cl, options)) return 1;
        options.difficulty = static_cast<int>(cl.difficulty);
    }
    options.pressOffsetSeconds = cl.pressOffsetMs / 1000.0;
    options.pressJitterSeconds = cl.pressJitterMs / 1000.0;
    options.mashIntervalSeconds = cl.mashMs / 1000.0;
    options.seed = cl.seed;
    if (cl.noteSpeed) options.noteSpeedSeconds = static_cast<float>(*cl.noteSpeed);
    options.fps = cl.fps;
    options.practice = cl.practice;
    Autoplay::Result result = Autoplay::Run(options);
    if (!result.error.empty()) {
        std::cerr << "riffline: autoplay of " << (cl.trackId.empty() ? cl.chartFile : cl.trackId)
                  << " failed: " << result.error << "\n";
        return 1;
    }
    if (!cl.saveReplayFile.empty()) {
        if (!result.replay) {
            std::cerr << "riffline: the play left no replay\n";
            return 1;
        }
        if (auto written = Vellum::Music::ReplayLibrary::Write(cl.saveReplayFile, *result.replay); !written) {
            std::cerr << "riffline: " << written.error().message << "\n";
            return 1;
        }
    }
    std::cout << result.ToJson() << std::endl;
    return 0;
}

// Plays a replay back on its chart (--chart, --track, or the catalog track it was recorded on) and
// prints the result as autoplay does.
int RunReplay(const CommandLine& cl) {
    auto replay = Vellum::Music::ReplayLibrary::Load(cl.replayFile);
    if (!replay) {
        std::cerr << "riffline: " << replay.error().message << "\n";
        return 1;
    }
    Autoplay::Options options;
    options.replay = std::make_shared<const Vellum::Music::Replay>(*replay);
    options.fps = cl.fps;
    GameSession session;
    if (cl.chartFile.empty()) {
        const std::string trackId = cl.trackId.empty() ? replay->trackIdentifier : cl.trackId;
        // The result of a replay is never submitted: the catalog is read without signing in.
        if (!UseCatalogTrack(session, SessionOptions(cl, false), trackId, options)) return 1;
    } else {
        if (!UseChartFile(cl, options)) return 1;
    }
    Autoplay::Result result = Autoplay::Run(options);
    if (!result.error.empty()) {
        std::cerr << "riffline: the replay " << cl.replayFile << " cannot be played: " << result.error
                  << "\n";
        return 1;
    }
    std::cout << result.ToJson() << std::endl;
    return 0;
}

// Steps frames until the application quits, the frame budget is spent or --quit-after passes; takes
// the screenshot on the way.
template <class PlatformT>
void RunScenes(PlatformT& platform, engine::Runtime& runtime, const CommandLine& cl,
               const InputScriptPlayer::ScreenshotFn& screenshot, std::vector<InputScriptStep> script) {
    const double screenshotAt = cl.screenshotAt.value_or(5.0);
    bool screenshotTaken = cl.screenshotFile.empty();
    std::optional<InputScriptPlayer> player;
    if (!cl.inputScript.empty()) {
        player.emplace(std::move(script), screenshot);
        player->paceToRealTime = cl.headless;
    }
    int64_t frames = 0;
    while (!engine::Application::quitRequested() && (cl.frames <= 0 || frames < cl.frames)) {
        const double dt = platform.BeginFrame();
        if (engine::Application::quitRequested()) break;
        if (player) player->Update(runtime.time(), platform.Now());
        if (engine::Application::quitRequested()) break;
        runtime.Step(dt);
        ++frames;
        if (!screenshotTaken && runtime.time() >= screenshotAt) {
            screenshotTaken = true;
            if (screenshot) screenshot(cl.screenshotFile);  // logs where it went, or why not
        }
        platform.EndFrame();
        if (cl.quitAfter && runtime.time() >= *cl.quitAfter) engine::Application::Quit();
    }
}

// The first scene: a play of the named track, or the intro.
bool LoadFirstScene(engine::Runtime& runtime, GameSession& session, const CommandLine& cl) {
    scenes::RegisterAll();
    Screenshot::SetHotkeyEnabled(cl.developer);
    if (cl.trackId.empty()) {
        runtime.LoadSceneNow("Intro");
        return true;
    }
    auto track = session.FindTrack(cl.trackId);
    if (!track) {
        std::cerr << "riffline: " << track.error().message << "\n";
        return false;
    }
    {
        engine::AuthoringScope scope;
        scenes::CreateGameManager();
    }
    GameManager::Instance()->selectedTrack = *track;
    runtime.LoadSceneNow("Game");
    return true;
}

int RunGame(const CommandLine& cl) {
    GameSession session;
    GameSession::Options sessionOptions = SessionOptions(cl, !cl.offline);
    // A scripted download or a play of one track needs the catalog at once; the game itself signs in
    // in the intro and opens the catalog after that.
    sessionOptions.signInAtStart = cl.downloadContent || !cl.trackId.empty();
    if (auto started = session.Start(sessionOptions); !started) {
        std::cerr << "riffline: " << started.error().message << "\n";
        return 1;
    }
    if (cl.downloadContent) return RunContentDownload(session.catalog(), {"content"}, std::cout);
    StartupWiring wiring(session);  // the hooks hold the session: unwired before it goes

    std::vector<InputScriptStep> script;
    if (!cl.inputScript.empty()) {
        auto steps = InputScript::Load(cl.inputScript);
        if (!steps) {
            std::cerr << "riffline: " << steps.error().message << "\n";
            return 2;
        }
        script = std::move(*steps);
    }

    engine::Runtime runtime;
    // Every stored setting holds from the first frame, not only once the settings screen has opened.
    PlayerSettings::ApplyAtStart();
    if (cl.headless) {
        engine::Application::SetPlatformName("Headless");
        engine::HeadlessPlatform platform(1.0 / cl.fps);
        if (!platform.Initialise()) return 1;
        const int width = cl.windowGiven ? cl.windowWidth : 1920,
                  height = cl.windowGiven ? cl.windowHeight : 1080;
        engine::Camera::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
        InputScriptPlayer::ScreenshotFn screenshot;
#ifdef RIFFLINE_HAS_SDL
        // Screenshots of a headless run are drawn offscreen by the software renderer.
        engine::SdlOffscreenRenderer offscreen;
        const bool wantsPictures = !cl.screenshotFile.empty() ||
                                   std::any_of(script.begin(), script.end(), [](const InputScriptStep& s) {
                                       return s.kind == InputScriptStep::Kind::Screenshot;
                                   });
        if (wantsPictures && offscreen.Initialise(width, height))
            screenshot = [&offscreen](const std::string& file) { return offscreen.SaveScreenshot(file); };
#endif
        if (!LoadFirstScene(runtime, session, cl)) return 1;
        RunScenes(platform, runtime, cl, screenshot, std::move(script));
        return 0;
    }
#ifdef RIFFLINE_HAS_SDL
    engine::Application::SetPlatformName("Linux");
    engine::SdlPlatformOptions options;
    options.widthPixels = cl.windowWidth;
    options.heightPixels = cl.windowHeight;
    options.fullscreen = cl.fullscreen;
    options.softwareRenderer = cl.softwareRenderer;
    engine::SdlPlatform platform(options);
    if (!platform.Initialise()) {
        std::cerr << "riffline: the window could not be opened (see the log); on a machine without a display "
                     "run it under xvfb-run, or with --headless\n";
        return 1;
    }
    if (!LoadFirstScene(runtime, session, cl)) return 1;
    // After the first scene, whose shell has applied the stored setting.
    if (cl.frameRate) engine::Application::SetTargetFrameRate(*cl.frameRate);
    RunScenes(
        platform, runtime, cl, [&platform](const std::string& file) { return platform.SaveScreenshot(file); },
        std::move(script));
    platform.Shutdown();
    return 0;
#else
    std::cerr << "riffline: this build has no desktop platform; run it with --headless\n";
    return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    auto cl = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!cl) {
        std::cerr << "riffline: " << cl.error().message << "\n\n" << CommandLine::Usage();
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

    std::filesystem::path data =
        cl->dataDir.empty() ? engine::Application::DefaultDataPath() : std::filesystem::path(cl->dataDir);
    std::filesystem::path cache =
        cl->cacheDir.empty() ? engine::Application::DefaultCachePath() : std::filesystem::path(cl->cacheDir);
    if (!PrepareFolders(data, cache)) return 1;
    engine::Application::SetPaths(data, cache);
    engine::Application::SetVersion(RIFFLINE_VERSION);
    engine::Log::OpenFile((data / "logs" / "riffline.log").string());
    engine::Analytics::OpenFile((data / "analytics.jsonl").string());
    if (cl->autoplay || !cl->replayFile.empty()) engine::Log::SetEchoToStderr(false);

    if (cl->audioOffsetMs) Vellum::Music::Conductor::SetAudioOffsetOverrideMs(*cl->audioOffsetMs);
    // A practice asked for on the command line is the first play's (--track).
    if (cl->practice) Vellum::Music::Conductor::SetPractice(cl->practice);
    int exitCode = 0;
    if (cl->autoplay && cl->trackId.empty()) {
        exitCode = RunAutoplay(*cl);  // a chart run keeps its own save store
    } else if (!cl->replayFile.empty() && !cl->chartFile.empty()) {
        exitCode = RunReplay(*cl);
    } else if (!cl->replayFile.empty()) {
        SaveData::Open(data);
        exitCode = RunReplay(*cl);
        SaveData::Close();
    } else {
        SaveData::Open(data);
        exitCode = cl->autoplay ? RunAutoplay(*cl) : RunGame(*cl);
        SaveData::Close();
    }
    engine::Log::CloseFile();
    return exitCode;
}
