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
           "  --fps F             frame rate simulated by the headless platform (default 60)\n";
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
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    return cl;
}
