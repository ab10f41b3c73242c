/*
 * Turns the program's arguments into a CommandLine value, or into one error message meant for the
 * user. Parse works in two stages: a loop reads the arguments from left to right, checking each
 * value's form and range as it is stored, and then a series of checks refuses options that do not
 * go together. The first problem found ends the parsing, so no half-filled value reaches the
 * caller. Nothing is opened or started here; the result only records what was asked for.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace {

// The whole text must be a decimal number: from_chars stops at the first foreign character, so
// "12x" fails the end test, and an empty text, a leading space or plus sign, or a value too big
// for 64 bits fails through the error code. On such an error code the output keeps its old value.
bool ParseInt(const std::string& text, int64_t& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

// stod throws on text without a number and on overflow, and the catch turns both into a plain
// refusal. It also accepts a number followed by other text, hence the length test, and "inf" or
// "nan", hence the finite test. The output may already be overwritten when this returns false, so
// callers must give up on failure.
bool ParseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

engine::Error Refused(const std::string& message) {
    return engine::Error{engine::ErrorCode::InvalidArgument, message};
}

}  // namespace

// The defaults and limits in this text are written out by hand, so a change to a range in Parse,
// such as the 200 ms bound of the audio offset, has to be made here too.
std::string CommandLine::Usage() {
    return "Usage: riffline [options]\n"
           "\n"
           "Riffline, a heavy-metal rhythm game.\n"
           "\n"
           "Options:\n"
           "  --help              show this help and exit\n"
           "  --version           print the version and exit\n"
           "  --data-dir DIR      where the save, logs and the embedded server's data are kept\n"
           "                      (default: $XDG_DATA_HOME/riffline or ~/.local/share/riffline)\n"
           "  --cache-dir DIR     where downloaded content packs are kept\n"
           "                      (default: $XDG_CACHE_HOME/riffline or ~/.cache/riffline)\n"
           "  --headless          run without a window or sound device (scripted runs, tests)\n"
           "  --frames N          stop after N frames\n"
           "  --fps F             frame rate simulated by the headless platform (default 60)\n"
           "  --track ID          start straight into a play of this catalog track\n"
           "  --content DIR       the content catalog folder (default: the one the build produced)\n"
           "  --download-content  (with --headless) check and download the content packs, then exit\n"
           "\n"
           "Backend (default: the title service runs inside the game on 127.0.0.1):\n"
           "  --server URL        use the title service at URL\n"
           "  --title ID          the title id (alone: a title hosted by PlayFab)\n"
           "  --offline           no backend: results are not submitted\n"
           "  --developer         developer tools: Space in the menu stores its screenshots in every\n"
           "                      language under Screenshots/ in the data folder\n"
           "\n"
           "Window:\n"
           "  --window WxH        window size in pixels (default 1280x720; headless: the screen drawn for\n"
           "                      screenshots, default 1920x1080)\n"
           "  --fullscreen        borderless fullscreen on the desktop\n"
           "  --software-renderer draw with SDL's software renderer\n"
           "  --frame-rate R      vsync (the display's refresh), unlimited, or frames per second\n"
           "                      such as 30, 60, 144, 240 (default: the frame-rate setting)\n"
           "  --screenshot FILE   save a PNG of the window (headless: drawn offscreen by the software\n"
           "                      renderer), at the time --screenshot-at gives\n"
           "  --screenshot-at S   seconds after start at which the screenshot is taken (default 5)\n"
           "  --quit-after S      quit after S seconds\n"
           "  --input-script FILE play the timed key, text, click and wheel events of FILE (see docs)\n"
           "\n"
           "Autoplay (with --headless): a perfect bot plays a chart and the result is printed as JSON\n"
           "  --autoplay          play the chart given with --chart, or the track given with --track\n"
           "  --chart FILE        the chart (JSON) to play\n"
           "  --audio-seconds S   length of the silent track (default: the last note's end + 2 s)\n"
           "  --press-offset-ms MS  press every note MS milliseconds late (negative: early; default 0)\n"
           "  --press-jitter-ms MS  press each note up to MS milliseconds early or late, at random\n"
           "  --mash-ms MS        ignore the chart: press all five lane keys every MS milliseconds\n"
           "  --seed N            the random draws of --press-jitter-ms (default 1)\n"
           "  --note-speed T      seconds a tile is shown before its time (default 3)\n"
           "  --audio-offset-ms MS  judge every press MS milliseconds earlier, for a late-hearing player\n"
           "                      (-200 to 200; default: the audio offset setting)\n"
           "  --difficulty N      the track's difficulty; 6 or less plays with the bigger tiles (default "
           "7)\n"
           "  --save-replay FILE  write the replay of the bot's play to FILE\n"
           "\n"
           "Replays (with --headless): a recorded play is played back and its result printed as autoplay's\n"
           "  --replay FILE       the replay to play, on the catalog track it was recorded on, or on the\n"
           "                      chart of --chart FILE or --track ID (a replay of another chart is "
           "refused)\n"
           "\n"
           "Practice (with --track or --chart; never submitted nor kept as a best):\n"
           "  --rate R            play at R times the speed, the pitch kept (0.5 to 1.5)\n"
           "  --start-at S        start the play at second S of the track\n"
           "  --loop A:B          play the section from second A to second B again and again\n"
           "  --passes N          end the play after N passes of the loop (headless default 1; windowed:\n"
           "                      until you leave)\n";
}

// An option given twice keeps its last value. Checks that involve several options wait until the
// loop is over, so the order in which the user types them does not matter.
engine::Result<CommandLine> CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine cl;
    std::string error;        // what is wrong, for the user
    bool startGiven = false;  // --start-at (otherwise a loop starts the play at its beginning)
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves the index on, so the loop does
        // not read it as an option. It is taken whatever it looks like, which lets negative
        // numbers such as -20 through. The name in the message stays right because the reference
        // was bound before the index moved. On null the caller must return the error at once.
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        // Only sets a flag: the remaining arguments are still parsed, and a mistake among them is
        // refused even when help was asked for.
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return Refused(error);
            // Paths are stored as typed; whether the folder or file exists is not looked at during
            // parsing.
            cl.dataDir = *v;
        } else if (a == "--cache-dir") {
            const std::string* v = value("a folder");
            if (!v) return Refused(error);
            cl.cacheDir = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return Refused(error);
            if (!ParseInt(*v, cl.frames) || cl.frames < 0) {
                error = "--frames needs a whole number of frames, not '" + *v + "'";
                return Refused(error);
            }
        } else if (a == "--fps") {
            const std::string* v = value("a frame rate");
            if (!v) return Refused(error);
            // Zero is refused and 10000 itself is allowed. The value goes straight into the
            // result, which is harmless on failure because the result is then not returned.
            if (!ParseDouble(*v, cl.fps) || cl.fps <= 0 || cl.fps > 10000) {
                error = "--fps needs a frame rate between 0 and 10000, not '" + *v + "'";
                return Refused(error);
            }
        } else if (a == "--frame-rate") {
            const std::string* v = value("a frame rate");
            if (!v) return Refused(error);
            double fps = 0;
            // One integer holds three cases: -1 for vsync, 0 for unlimited, and a positive number
            // of frames per second. A typed number must therefore be at least 1, so that "0" or
            // "-1" is refused instead of passing for one of the words. The whole-number test turns
            // away 59.94.
            if (*v == "vsync") {
                cl.frameRate = -1;
            } else if (*v == "unlimited") {
                cl.frameRate = 0;
            } else if (ParseDouble(*v, fps) && fps >= 1 && fps <= 1000 && fps == std::floor(fps)) {
                cl.frameRate = static_cast<int>(fps);
            } else {
                error =
                    "--frame-rate needs vsync, unlimited or a whole number of frames per second up to 1000, "
                    "not '" +
                    *v + "'";
                return Refused(error);
            }
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--save-replay") {
            const std::string* v = value("a replay file");
            if (!v) return Refused(error);
            cl.saveReplayFile = *v;
        } else if (a == "--replay") {
            const std::string* v = value("a replay file");
            if (!v) return Refused(error);
            cl.replayFile = *v;
        } else if (a == "--chart") {
            const std::string* v = value("a chart file");
            if (!v) return Refused(error);
            cl.chartFile = *v;
        } else if (a == "--audio-seconds") {
            const std::string* v = value("a number of seconds");
            if (!v) return Refused(error);
            double seconds = 0;
            if (!ParseDouble(*v, seconds) || seconds <= 0 || seconds > 24 * 3600) {
                error = "--audio-seconds needs a positive number of seconds, not '" + *v + "'";
                return Refused(error);
            }
            // Set only once the value has passed, so a filled optional means the option was given;
            // the autoplay check after the loop relies on that.
            cl.audioSeconds = seconds;
        } else if (a == "--press-offset-ms") {
            const std::string* v = value("a number of milliseconds");
            if (!v) return Refused(error);
            // Zero is both the default and a valid value here, so the checks after the loop treat
            // an offset of 0 like an option that was not given.
            if (!ParseDouble(*v, cl.pressOffsetMs) || std::abs(cl.pressOffsetMs) > 60000) {
                error = "--press-offset-ms needs a number of milliseconds between -60000 and 60000, not '" +
                        *v + "'";
                return Refused(error);
            }
        } else if (a == "--audio-offset-ms") {
            const std::string* v = value("a number of milliseconds");
            if (!v) return Refused(error);
            double ms = 0;
            if (!ParseDouble(*v, ms) || std::abs(ms) > 200) {
                error =
                    "--audio-offset-ms needs a number of milliseconds between -200 and 200, not '" + *v + "'";
                return Refused(error);
            }
            // An optional, unlike the press offset, so that a given 0 can be told from no option
            // at all, in which case the player's setting holds.
            cl.audioOffsetMs = ms;
        } else if (a == "--rate" || a == "--start-at" || a == "--passes") {
            const std::string* v = value(a == "--passes" ? "a number of passes" : "a number");
            if (!v) return Refused(error);
            double number = 0;
            if (!ParseDouble(*v, number)) {
                error = a + " needs a number, not '" + *v + "'";
                return Refused(error);
            }
            // The first practice option creates the setup and the others fill in the same one, in
            // whatever order they come. Its mere presence marks the play as a practice in the
            // checks below.
            auto& practice = cl.practice ? *cl.practice : cl.practice.emplace();
            if (a == "--rate") {
                // Rate and start get no range check here; the setup is judged as a whole by
                // Problem() once all its parts are known.
                practice.rate = number;
            } else if (a == "--start-at") {
                practice.startSeconds = number;
                startGiven = true;
            } else if (number < 1 || number > 1000000 || number != std::floor(number)) {
                error = "--passes needs a whole number of 1 or more, not '" + *v + "'";
                return Refused(error);
            } else {
                practice.passes = static_cast<int>(number);
            }
        } else if (a == "--loop") {
            const std::string* v = value("a section A:B in seconds");
            if (!v) return Refused(error);
            // Split at the first colon: "12.5:20" gives 12.5 and 20. A second colon stays in the
            // right part, so "1:2:3" fails on "2:3", and an empty side fails as well. Only the
            // form is checked, not which end comes first.
            const size_t colon = v->find(':');
            double from = 0, to = 0;
            if (colon == std::string::npos || !ParseDouble(v->substr(0, colon), from) ||
                !ParseDouble(v->substr(colon + 1), to)) {
                error = "--loop needs a section A:B in seconds, such as 12.5:20, not '" + *v + "'";
                return Refused(error);
            }
            auto& practice = cl.practice ? *cl.practice : cl.practice.emplace();
            practice.loopStartSeconds = from;
            practice.loopEndSeconds = to;
        } else if (a == "--press-jitter-ms" || a == "--mash-ms") {
            const std::string* v = value("a number of milliseconds");
            if (!v) return Refused(error);
            double& target = a == "--mash-ms" ? cl.mashMs : cl.pressJitterMs;
            // A mash interval of 0 would mean no mashing to the bot, so the least allowed is 1 ms,
            // while a jitter of 0 simply means exact presses.
            const double low = a == "--mash-ms" ? 1 : 0;
            if (!ParseDouble(*v, target) || target < low || target > 60000) {
                error = a + " needs a number of milliseconds between " + (low > 0 ? "1" : "0") +
                        " and 60000, not '" + *v + "'";
                return Refused(error);
            }
        } else if (a == "--seed") {
            const std::string* v = value("a whole number");
            if (!v) return Refused(error);
            // Read as a double, which holds every 32-bit whole number exactly. The range tests
            // must come before the cast, because converting a negative or too large double to an
            // unsigned integer is undefined. The round trip then refuses fractions: 1.5 becomes 1,
            // which differs.
            double seed = 0;
            if (!ParseDouble(*v, seed) || seed < 0 || seed > 4294967295.0 ||
                seed != static_cast<double>(static_cast<uint64_t>(seed))) {
                error = "--seed needs a whole number between 0 and 4294967295, not '" + *v + "'";
                return Refused(error);
            }
            cl.seed = static_cast<uint32_t>(seed);
        } else if (a == "--note-speed") {
            const std::string* v = value("a number of seconds");
            if (!v) return Refused(error);
            double seconds = 0;
            if (!ParseDouble(*v, seconds) || seconds <= 0 || seconds > 60) {
                error = "--note-speed needs a number of seconds above 0 and up to 60, not '" + *v + "'";
                return Refused(error);
            }
            cl.noteSpeed = seconds;
        } else if (a == "--difficulty") {
            const std::string* v = value("a difficulty");
            if (!v) return Refused(error);
            // Parsed as an integer, so "7.0" is refused although it is a whole number.
            if (!ParseInt(*v, cl.difficulty) || cl.difficulty < 0 || cl.difficulty > 100) {
                error = "--difficulty needs a whole number from 0 to 100, not '" + *v + "'";
                return Refused(error);
            }
        } else if (a == "--track") {
            const std::string* v = value("a track identifier");
            if (!v) return Refused(error);
            cl.trackId = *v;
        } else if (a == "--content") {
            const std::string* v = value("a folder");
            if (!v) return Refused(error);
            cl.contentDir = *v;
        } else if (a == "--download-content") {
            cl.downloadContent = true;
        } else if (a == "--server") {
            const std::string* v = value("an address");
            if (!v) return Refused(error);
            cl.serverUrl = *v;
        } else if (a == "--title") {
            const std::string* v = value("a title id");
            if (!v) return Refused(error);
            cl.titleId = *v;
        } else if (a == "--offline") {
            cl.offline = true;
        } else if (a == "--developer") {
            cl.developer = true;
        } else if (a == "--window") {
            const std::string* v = value("a size like 1280x720");
            if (!v) return Refused(error);
            int64_t w = 0, h = 0;
            // The separator is a small x, and both sides must be whole numbers: "1280x720x2" fails
            // on "720x2". The bounds also keep both sizes well within an int for the casts below.
            const size_t x = v->find('x');
            if (x == std::string::npos || !ParseInt(v->substr(0, x), w) || !ParseInt(v->substr(x + 1), h) ||
                w < 160 || h < 120 || w > 16384 || h > 16384) {
                error = "--window needs a size like 1280x720, not '" + *v + "'";
                return Refused(error);
            }
            cl.windowWidth = static_cast<int>(w);
            cl.windowHeight = static_cast<int>(h);
            // Tells a typed 1280x720 from the default of the same size, since a headless
            // screenshot has another default.
            cl.windowGiven = true;
        } else if (a == "--input-script") {
            const std::string* v = value("a script file");
            if (!v) return Refused(error);
            cl.inputScript = *v;
        } else if (a == "--fullscreen") {
            cl.fullscreen = true;
        } else if (a == "--software-renderer") {
            cl.softwareRenderer = true;
        } else if (a == "--screenshot") {
            const std::string* v = value("a PNG file");
            if (!v) return Refused(error);
            cl.screenshotFile = *v;
        } else if (a == "--screenshot-at" || a == "--quit-after") {
            const std::string* v = value("a number of seconds");
            if (!v) return Refused(error);
            double seconds = 0;
            // Zero is allowed, and the limit is one day, 86400 seconds.
            if (!ParseDouble(*v, seconds) || seconds < 0 || seconds > 24 * 3600) {
                error = a + " needs a number of seconds, not '" + *v + "'";
                return Refused(error);
            }
            (a == "--screenshot-at" ? cl.screenshotAt : cl.quitAfter) = seconds;
        } else {
            // Arguments without dashes end up here too: there are no positional ones.
            error = "unknown option '" + a + "'";
            return Refused(error);
        }
    }
    if (cl.offline && (!cl.serverUrl.empty() || !cl.titleId.empty())) {
        error = "--offline goes with neither --server nor --title";
        return Refused(error);
    }
    // The other way round is fine: a screenshot file without a time uses the default moment.
    if (cl.screenshotAt && cl.screenshotFile.empty()) {
        error = "--screenshot-at goes with --screenshot FILE";
        return Refused(error);
    }
    if (cl.downloadContent && !cl.headless) {
        error = "--download-content runs only with --headless";
        return Refused(error);
    }
    // A replay has its own set of rules and leaves the function at the end of this block, so a
    // rule added further down does not apply to it.
    if (!cl.replayFile.empty()) {
        if (!cl.headless) {
            error = "--replay runs only with --headless";
            return Refused(error);
        }
        if (cl.autoplay) {
            error = "--replay plays the recorded inputs: it does not go with --autoplay";
            return Refused(error);
        }
        // Giving neither is allowed, since the replay can then be played on the catalog track it
        // was recorded on.
        if (!cl.chartFile.empty() && !cl.trackId.empty()) {
            error = "--replay takes either --chart FILE or --track ID, not both";
            return Refused(error);
        }
        if (cl.practice) {
            error = "--rate, --start-at, --loop and --passes do not go with --replay";
            return Refused(error);
        }
        // The replay holds its own presses, note speed and offsets.
        if (cl.pressOffsetMs != 0 || cl.pressJitterMs != 0 || cl.mashMs != 0 || cl.noteSpeed ||
            !cl.saveReplayFile.empty()) {
            error =
                "--press-offset-ms, --press-jitter-ms, --mash-ms, --note-speed and --save-replay do not "
                "go with --replay";
            return Refused(error);
        }
        // Must return before the autoplay checks: a replay may come with --chart but not with
        // --autoplay, and the last check below would refuse that pair.
        return cl;
    }
    // The options that make sense only for the bot. --track is not among them because it also
    // starts an ordinary play, and --seed, --difficulty and --audio-offset-ms are accepted without
    // --autoplay as well.
    const bool autoplayOption = !cl.chartFile.empty() || cl.audioSeconds || cl.pressOffsetMs != 0 ||
                                cl.noteSpeed || cl.pressJitterMs != 0 || cl.mashMs != 0 ||
                                !cl.saveReplayFile.empty();
    if (cl.autoplay && !cl.headless) {
        error = "--autoplay runs only with --headless";
        return Refused(error);
    }
    // The two tests are equal when both options are missing or both are given, so this one
    // comparison demands exactly one of them.
    if (cl.autoplay && cl.chartFile.empty() == cl.trackId.empty()) {
        error = "--autoplay needs either --chart FILE or --track ID";
        return Refused(error);
    }
    if (cl.practice) {
        // Done before Problem() so that it sees the final start. "--loop 12:20" alone starts at
        // 12, while "--start-at 0 --loop 12:20" keeps its 0; a test for a zero start could not
        // tell these apart, which is why the flag exists.
        if (cl.practice->Loops() && !startGiven) cl.practice->startSeconds = cl.practice->loopStartSeconds;
        // Comes before the general check so that the message names the options the user typed.
        if (cl.practice->passes > 0 && !cl.practice->Loops()) {
            error = "--passes goes with --loop A:B";
            return Refused(error);
        }
        // An empty text means the practice can be played; otherwise the text is the reason, shown
        // to the user after the prefix.
        if (const std::string problem = cl.practice->Problem(); !problem.empty()) {
            error = "The practice cannot be played: " + problem;
            return Refused(error);
        }
        if (cl.trackId.empty() && cl.chartFile.empty()) {
            error = "--rate, --start-at, --loop and --passes go with --track ID or --chart FILE";
            return Refused(error);
        }
        // A practice play leaves no replay: it is no play of the track.
        if (!cl.saveReplayFile.empty()) {
            error = "--save-replay does not go with --rate, --start-at, --loop or --passes";
            return Refused(error);
        }
    }
    // This also limits practice: in a windowed play it works with --track only, because --chart
    // needs --autoplay and that needs --headless.
    if (!cl.autoplay && autoplayOption) {
        error =
            "--chart, --audio-seconds, --press-offset-ms, --press-jitter-ms, --mash-ms, --note-speed and "
            "--save-replay go with --autoplay";
        return Refused(error);
    }
    return cl;
}
