// riffline-content: builds the game's content packs and catalog from assets/content, and imports a
// player's own audio as a playable track. Run with --help for the commands.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ContentBuilder.h"
#include "OsuImporter.h"
#include "SongImporter.h"
#include "TrackImporter.h"

namespace {

const char* USAGE =
    "usage:\n"
    "  riffline-content build --out DIR [--source DIR] [--user-content DIR]... [--no-user-content]\n"
    "                         [--jobs N] [--soundfont FILE]\n"
    "      Renders, charts and paints every demo track of the sources, then writes one pack per world\n"
    "      (named by its hash), catalog.json and catalog.hash into DIR. Tracks imported into the user\n"
    "      content folder are included unless --no-user-content is given.\n"
    "  riffline-content import AUDIO --world WORLD --title TITLE --artist ARTIST [--difficulty N]\n"
    "                          [--id IDENTIFIER] [--out DIR] [--source DIR]\n"
    "      Charts an audio file (WAV, Ogg Vorbis, FLAC, MP3, ...) by onset detection at difficulty N\n"
    "      (1-10, default 5) and adds it to the user content folder DIR, whose catalog the game reads.\n"
    "  riffline-content import-song FOLDER... [--world WORLD] [--out DIR] [--source DIR]\n"
    "      Imports five-fret guitar-game song folders (song.ini, notes.chart or notes.mid, Ogg Vorbis\n"
    "      stems, album art), or folders holding them, searched recursively: one track per difficulty\n"
    "      the chart holds, in WORLD (default: chosen from the song's genre).\n"
    "  riffline-content import-osu FILE.osz|FILE.osu [--world WORLD] [--out DIR] [--source DIR]\n"
    "      Imports a 5-key osu!mania beatmap set: every 5-key difficulty becomes a track (other key\n"
    "      counts are refused), the audio re-encoded as Ogg Vorbis, the background as artwork.\n"
    "  riffline-content --help\n"
    "\n"
    "The user content folder defaults to $XDG_DATA_HOME/riffline/user-content.\n";

// The game's data folder ($XDG_DATA_HOME/riffline, else ~/.local/share/riffline) holds the user content.
std::filesystem::path DefaultUserContent() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data) return std::filesystem::path(data) / "riffline" / "user-content";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / "riffline" / "user-content";
}

int Usage(const std::string& problem) {
    std::fprintf(stderr, "riffline-content: %s\n\n%s", problem.c_str(), USAGE);
    return 2;
}

// The arguments of an import command: its plain arguments in order and each "--name value" option.
struct ImportArgs {
    std::vector<std::string> plain;
    std::map<std::string, std::string> options;
    std::optional<std::string> Value(const std::string& name) const {
        auto it = options.find(name);
        return it == options.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

// What is wrong with the arguments after the command, or nothing.
std::optional<std::string> ParseImportArgs(const std::vector<std::string>& args,
                                           const std::set<std::string>& allowed, ImportArgs& out) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            out.plain.push_back(a);
            continue;
        }
        if (!allowed.count(a)) return "unknown option '" + a + "'";
        if (i + 1 >= args.size()) return "option '" + a + "' needs a value";
        out.options[a] = args[++i];
    }
    return std::nullopt;
}

int Import(const ImportArgs& parsed, const std::filesystem::path& out, const std::filesystem::path& source) {
    if (parsed.plain.size() > 1) return Usage("import takes one audio file");
    if (parsed.plain.empty()) return Usage("import needs an audio file");
    content::ImportOptions options;
    options.audioFile = parsed.plain[0];
    options.worldId = parsed.Value("--world").value_or("");
    options.title = parsed.Value("--title").value_or("");
    options.artist = parsed.Value("--artist").value_or("");
    options.identifier = parsed.Value("--id").value_or("");
    if (auto v = parsed.Value("--difficulty")) {
        char* end = nullptr;
        const long d = std::strtol(v->c_str(), &end, 10);
        if (!end || *end != '\0' || v->empty())
            return Usage("--difficulty needs a whole number from 1 to 10");
        options.difficulty = static_cast<int>(d);
    }
    if (options.worldId.empty()) return Usage("import needs --world WORLD");
    options.outFolder = out;
    options.sourceFolder = source;
    return content::RunImport(options);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return Usage("no command given");
    for (const auto& a : args)
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
    const std::string command = args[0];
    std::filesystem::path source = RIFFLINE_CONTENT_SOURCE;
    if (command == "build") {
        content::BuildOptions options;
        bool userContent = true;
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
            const std::string* v = nullptr;
            if (a == "--no-user-content")
                userContent = false;
            else if ((a == "--out" || a == "--source" || a == "--user-content" || a == "--jobs" ||
                      a == "--soundfont") &&
                     (v = value())) {
                if (a == "--out") options.outFolder = *v;
                if (a == "--source") source = *v;
                if (a == "--user-content") options.userContentFolders.emplace_back(*v);
                if (a == "--jobs") options.jobs = std::atoi(v->c_str());
                if (a == "--soundfont") options.soundfont = *v;
            } else {
                return Usage("unknown or incomplete option '" + a + "'");
            }
        }
        if (options.outFolder.empty()) return Usage("build needs --out DIR");
        if (userContent && options.userContentFolders.empty())
            options.userContentFolders.push_back(DefaultUserContent());
        if (!userContent) options.userContentFolders.clear();
        options.sourceFolder = source;
        return content::RunBuild(options);
    }
    if (command == "import" || command == "import-osu" || command == "import-song") {
        ImportArgs parsed;
        const std::set<std::string> allowed =
            command == "import" ? std::set<std::string>{"--world", "--title",  "--artist",    "--id",
                                                        "--out",   "--source", "--difficulty"}
                                : std::set<std::string>{"--world", "--out", "--source"};
        if (auto problem = ParseImportArgs(args, allowed, parsed)) return Usage(*problem);
        const std::filesystem::path out = parsed.Value("--out").value_or(DefaultUserContent().string());
        if (auto v = parsed.Value("--source")) source = *v;
        if (command == "import") return Import(parsed, out, source);
        if (command == "import-osu") {
            if (parsed.plain.size() != 1) return Usage("import-osu takes one .osz or .osu file");
            content::OsuImportOptions options;
            options.file = parsed.plain[0];
            if (auto v = parsed.Value("--world")) options.worldId = *v;
            options.outFolder = out;
            options.sourceFolder = source;
            return content::RunOsuImport(options);
        }
        if (parsed.plain.empty()) return Usage("import-song needs at least one song folder");
        content::SongImportOptions options;
        options.folders.assign(parsed.plain.begin(), parsed.plain.end());
        options.worldId = parsed.Value("--world").value_or("");
        options.outFolder = out;
        options.sourceFolder = source;
        return content::RunSongImport(options);
    }
    return Usage("unknown command '" + command + "'");
}
