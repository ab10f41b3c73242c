// The "import" command: charts a player's own audio file by onset detection (libaubio) and writes the
// track's record, chart, audio, excerpt and artwork into a user content folder, whose catalog it then
// rewrites so the game lists the track.
#pragma once

#include <filesystem>
#include <string>

namespace content {

struct ImportOptions {
    std::filesystem::path audioFile;
    std::string worldId;
    std::string title;
    std::string artist;
    std::string identifier;  // empty: made from the title
    int difficulty = 5;
    std::filesystem::path outFolder;     // the user content folder
    std::filesystem::path sourceFolder;  // assets/content, for the worlds
};

// 0 on success; otherwise 1 with the reason printed.
int RunImport(const ImportOptions& options);

// "Night Rider!" -> "night_rider": lower-case words joined by underscores.
std::string IdentifierFromTitle(const std::string& title);

}  // namespace content
