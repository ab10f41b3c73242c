#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace {

bool ParseInt(const std::string& text, int64_t& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseDouble(const std::string& text, double& out) {
    try {
        size_t used = 0;
        out = std::stod(text, &used);
        return used == text.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

}  // namespace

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
           "\n"
           "Autoplay (with --headless): a perfect bot plays a chart and the result is printed as JSON\n"
           "  --autoplay          play the chart given with --chart\n"
           "  --chart FILE        the chart (JSON) to play\n"
           "  --audio-seconds S   length of the silent track (default: the last note's end + 2 s)\n"
           "  --press-offset-ms MS  press every note MS milliseconds late (negative: early; default 0)\n"
           "  --note-speed T      seconds a tile is shown before its time (default 3)\n"
           "  --difficulty N      the track's difficulty; 6 or less plays with the bigger tiles (default 7)\n";
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    CommandLine cl;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* what) -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs " + what;
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--version") {
            cl.version = true;
        } else if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            cl.dataDir = *v;
        } else if (a == "--cache-dir") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            cl.cacheDir = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, cl.frames) || cl.frames < 0) {
                error = "--frames needs a whole number of frames, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--fps") {
            const std::string* v = value("a frame rate");
            if (!v) return std::nullopt;
            if (!ParseDouble(*v, cl.fps) || cl.fps <= 0 || cl.fps > 10000) {
                error = "--fps needs a frame rate between 0 and 10000, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--autoplay") {
            cl.autoplay = true;
        } else if (a == "--chart") {
            const std::string* v = value("a chart file");
            if (!v) return std::nullopt;
            cl.chartFile = *v;
        } else if (a == "--audio-seconds") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            double seconds = 0;
            if (!ParseDouble(*v, seconds) || seconds <= 0 || seconds > 24 * 3600) {
                error = "--audio-seconds needs a positive number of seconds, not '" + *v + "'";
                return std::nullopt;
            }
            cl.audioSeconds = seconds;
        } else if (a == "--press-offset-ms") {
            const std::string* v = value("a number of milliseconds");
            if (!v) return std::nullopt;
            if (!ParseDouble(*v, cl.pressOffsetMs) || std::abs(cl.pressOffsetMs) > 60000) {
                error = "--press-offset-ms needs a number of milliseconds between -60000 and 60000, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--note-speed") {
            const std::string* v = value("a number of seconds");
            if (!v) return std::nullopt;
            double seconds = 0;
            if (!ParseDouble(*v, seconds) || seconds <= 0 || seconds > 60) {
                error = "--note-speed needs a number of seconds above 0 and up to 60, not '" + *v + "'";
                return std::nullopt;
            }
            cl.noteSpeed = seconds;
        } else if (a == "--difficulty") {
            const std::string* v = value("a difficulty");
            if (!v) return std::nullopt;
            if (!ParseInt(*v, cl.difficulty) || cl.difficulty < 0 || cl.difficulty > 100) {
                error = "--difficulty needs a whole number from 0 to 100, not '" + *v + "'";
                return std::nullopt;
            }
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    const bool autoplayOption = !cl.chartFile.empty() || cl.audioSeconds || cl.pressOffsetMs != 0 || cl.noteSpeed;
    if (cl.autoplay && !cl.headless) {
        error = "--autoplay runs only with --headless";
        return std::nullopt;
    }
    if (cl.autoplay && cl.chartFile.empty()) {
        error = "--autoplay needs --chart FILE";
        return std::nullopt;
    }
    if (!cl.autoplay && autoplayOption) {
        error = "--chart, --audio-seconds, --press-offset-ms and --note-speed go with --autoplay";
        return std::nullopt;
    }
    return cl;
}
