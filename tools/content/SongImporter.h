// The "import-song" command: turns five-fret guitar-game song folders (a `song.ini`, a `notes.chart` or
// `notes.mid`, Ogg Vorbis stems, album art) into Riffline tracks in the user content folder — one track
// per difficulty the chart holds — and rewrites that folder's catalog once at the end. A folder of song
// folders is searched recursively; a song that cannot be imported is named with its reason and the batch
// goes on, leaving nothing of it behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ChartMaker.h"
#include "GuitarChart.h"
#include "ImportedTracks.h"

namespace content {

struct SongImportOptions {
    std::vector<std::filesystem::path> folders;  // song folders, or folders holding song folders
    std::string worldId;                         // empty: chosen from the song's genre
    std::filesystem::path outFolder;             // the user content folder
    std::filesystem::path sourceFolder;          // assets/content, for the worlds
};

// 0 when every song found was imported; 1 when none was found or any was refused (the reasons printed).
int RunSongImport(const SongImportOptions& options);

// The song folders under `roots` (a folder holding notes.chart, notes.mid or song.ini), sorted.
std::vector<std::filesystem::path> FindSongFolders(const std::vector<std::filesystem::path>& roots);

// The Riffline notes of one difficulty: ticks to seconds through the tempo map, frets 0-4 to lanes 0-4,
// an open strum to the middle lane, chords as notes at the same time, sustains to long notes (trimmed so a
// lane's hold ends before its next note).
std::vector<ChartNote> NotesOfPart(const GuitarChart& chart, const GuitarPart& part);

struct SecondsRange {
    double startSeconds = 0;
    double endSeconds = 0;
};
// The star-power phrases of a part in seconds.
std::vector<SecondsRange> SpecialSectionsOfPart(const GuitarChart& chart, const GuitarPart& part);

// The world a song's genre belongs to ("Thrash Metal" -> "thrash_metal"); "heavy_metal" when none fits.
std::string WorldOfGenre(const std::string& genre);

}  // namespace content
