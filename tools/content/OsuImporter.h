// The "import-osu" command: turns a 5-key osu!mania beatmap set (`.osz`, a zip of `.osu` difficulties,
// the audio and a background) or a single `.osu` file (with its audio beside it) into Riffline tracks in
// the user content folder, one per 5-key difficulty. Other key counts and other modes are refused with a
// clear message.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ChartMaker.h"
#include "OsuBeatmap.h"

namespace content {

struct OsuImportOptions {
    std::filesystem::path file;  // .osz or .osu
    std::string worldId = "heavy_metal";
    std::filesystem::path outFolder;  // the user content folder
    std::filesystem::path sourceFolder;
};

// 0 when at least one difficulty was imported and none refused; 1 otherwise (the reasons printed).
int RunOsuImport(const OsuImportOptions& options);

// The Riffline notes of a 5-key beatmap: columns to lanes, holds to long notes (shorter ones as taps).
std::vector<ChartNote> NotesOfBeatmap(const OsuBeatmap& map);

}  // namespace content
