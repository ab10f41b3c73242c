// The riffline command line: options for data folders, the headless platform and scripted runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Result.h"
#include "gameplay/PracticeSetup.h"

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::string dataDir;   // empty = the default data folder
    std::string cacheDir;  // empty = the default cache folder
    int64_t frames = 0;    // stop after this many frames; 0 = run until quit
    double fps = 60;       // frame rate simulated by the headless platform

    // Scripted play of one chart by the perfect bot (needs --headless and --chart).
    bool autoplay = false;
    std::string chartFile;
    std::optional<double> audioSeconds;  // length of the silent clip; default: last note end + 2 s
    double pressOffsetMs = 0;            // added to every press of the bot (positive = late)
    double pressJitterMs = 0;            // each press of the bot up to this far early or late
    double mashMs = 0;                   // > 0: the bot presses all five keys every MS instead
    uint32_t seed = 1;                   // the bot's random draws
    std::optional<double> noteSpeed;     // seconds a tile is shown before its time
    int64_t difficulty = 7;              // 7 and up play with the normal tiles
    // The player's audio offset for this run, instead of the setting (any play, the bot's too).
    std::optional<double> audioOffsetMs;

    // Practice for a play of --track or --chart (--rate, --start-at, --loop A:B, --passes N).
    std::optional<Vellum::Music::PracticeSetup> practice;
    // A replay to play back headless (with --chart or --track: on that chart, else on the catalog track
    // it was recorded on); the result is printed as autoplay prints it.
    std::string replayFile;
    // With --autoplay: where to write the replay of the bot's play.
    std::string saveReplayFile;

    // A catalog track to play straight away (with --autoplay: played by the bot).
    std::string trackId;
    // The backend: nothing = the title service started inside the game; see BackendConfig.
    std::string serverUrl;
    std::string titleId;
    bool offline = false;          // no backend at all (results are not submitted)
    bool developer = false;        // developer tools (the screenshot hotkey)
    std::string contentDir;        // the content catalog's folder; empty = the one the build made
    bool downloadContent = false;  // check and download the content packs, print the progress, exit

    // Desktop window.
    int windowWidth = 1280;
    int windowHeight = 720;
    bool windowGiven = false;  // --window was given (headless runs draw 1920x1080 otherwise)
    bool fullscreen = false;
    bool softwareRenderer = false;
    // The window's frame rate for this run (Application's values: −1 display refresh, 0 unlimited);
    // nothing: the frame-rate setting.
    std::optional<int> frameRate;
    std::string screenshotFile;          // save a PNG of the window…
    std::optional<double> screenshotAt;  // …this many seconds of game time after start
    std::optional<double> quitAfter;     // quit after this many seconds of game time
    std::string inputScript;             // timed input events to play (InputScript)

    // Parses argv; on a bad option an InvalidArgument error with a message for the user.
    static engine::Result<CommandLine> Parse(const std::vector<std::string>& args);
    static std::string Usage();
};
