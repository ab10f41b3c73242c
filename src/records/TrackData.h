// A parsed chart: the track's notes in ascending time and the index of the next note to spawn.
// Charts are JSON objects read by key name; unknown keys are ignored and omitted numbers read as 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalog/TextAsset.h"
#include "engine/runtime/Result.h"
#include "records/Note.h"

namespace Vellum::Music::Data {

class TrackData {
public:
    std::string identifier;
    int32_t bpm = 0;  // exposed for display; timing never uses it
    std::vector<Note> notes;
    int32_t currentNoteIndex = 0;

    // A parsed chart (never null), or why it could not be read.
    using ChartResult = engine::Result<std::shared_ptr<TrackData>>;

    // Parses a chart and points every note at the new chart. An error (also logged) for text that is not
    // a JSON object, a missing "notes" array or a mistyped field.
    static ChartResult CreateTrackFromTextAsset(const engine::TextAsset& textAsset);
    static ChartResult CreateTrackFromText(const std::string& text);
    // Loads "TrackData/" + jsonFile from the application's built-in resources, then parses it.
    static ChartResult CreateTrackFromJsonFile(const std::string& jsonFile);
};

}  // namespace Vellum::Music::Data
