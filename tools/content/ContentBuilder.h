// The "build" command: reads the worlds, scores and lists of the content sources (and the tracks a
// player imported), renders and charts every track, draws the pictures, writes one pack per world named
// by its hash, the catalog that lists every asset and pack, and the catalog's hash file.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Painter.h"

namespace content {

struct BuildOptions {
    std::filesystem::path sourceFolder;  // assets/content
    std::filesystem::path outFolder;
    std::vector<std::filesystem::path> userContentFolders;  // imported tracks to include
    std::string soundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    int jobs = 0;  // 0: one per core
};

struct WorldSource {
    std::string worldId;
    std::string worldDisplayName;
    int order = 0;
    bool isDebug = false;
    bool showRibbon = false;
    std::string ribbonText;
    std::array<float, 4> ribbonColor{1, 1, 1, 1};
    Palette palette;
};

// The worlds of a source folder (worlds/<id>/world.json), by order; nothing with the reason on an error.
std::optional<std::vector<WorldSource>> ReadWorlds(const std::filesystem::path& sourceFolder, std::string* error);

// Writes packs, catalog and hash file; 0 on success, otherwise 1 with the reason printed.
int RunBuild(const BuildOptions& options);

// Rewrites the catalog of a user content folder from the tracks imported into it; false with the reason.
bool WriteUserCatalog(const std::filesystem::path& userFolder, std::string* error);

}  // namespace content

namespace content {
// The length of Ogg Vorbis bytes in seconds (last granule position / sample rate); 0 when not Ogg Vorbis.
double OggDurationSeconds(const std::string& bytes);
}  // namespace content
