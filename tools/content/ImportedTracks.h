// What the importers of other games' songs share: writing the tracks made from one song into a user
// content folder all at once (staged in a hidden folder and moved into tracks/ only when every file is
// written, so a refused song leaves nothing), pictures turned into artwork, and identifiers from titles.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ChartMaker.h"

namespace content {

struct ImportedTrack {
    std::string identifier;
    std::string title;
    std::string artist;
    std::string description;
    std::string worldId;
    int difficulty = 5;
    std::string chartText;
};

// The files every track of one song shares.
struct ImportedMedia {
    std::string audioOgg;
    std::string excerptOgg;
    std::string artworkPng;
};

// Holds shorter than this are played as taps, longer ones as long notes.
inline constexpr double kShortestHoldSeconds = 0.25;

// Trims each long note to end a little before its lane's next note (a tap if too little is left), so a
// lane never holds two notes at once. `notes` is in time order.
void FitHoldsToLanes(std::vector<ChartNote>& notes);

// Riffline's 1..10 difficulty from how many notes a second the chart asks for (chords count once).
int DifficultyFromDensity(const std::vector<ChartNote>& notes);

// Writes every track with the song's media into `outFolder`/tracks; false with the reason, and nothing
// written, when any file cannot be.
bool WriteImportedTracks(const std::filesystem::path& outFolder, const std::vector<ImportedTrack>& tracks,
                         const ImportedMedia& media, std::string* error);

// A PNG or JPEG picture as square artwork PNG bytes; nothing when the bytes are not a picture.
std::optional<std::string> ArtworkFromPicture(const std::string& bytes);

// A plain identifier from the title, else from `fallback` (a file or folder name), else from a hash.
std::string ImportIdentifier(const std::string& title, const std::string& fallback);

}  // namespace content
