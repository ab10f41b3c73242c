// A parsed chart: the track's notes in ascending time and the index of the next note to spawn.
// Charts are JSON objects read by key name; unknown keys are ignored and omitted numbers read as 0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/catalog/TextAsset.h"
#include "records/Note.h"

namespace Vellum::Music::Data {

class TrackData {
public:
    std::string identifier;
    int32_t bpm = 0;  // exposed for display; timing never uses it
    std::vector<Note> notes;
    int32_t currentNoteIndex = 0;

    // Parses a chart and points every note at the new chart. Nothing (with the reason logged and in
    // `error` when given) for text that is not a JSON object, a missing "notes" array or a mistyped field.
    static std::shared_ptr<TrackData> CreateTrackFromTextAsset(const engine::TextAsset& textAsset,
                                                               std::string* error = nullptr);
    static std::shared_ptr<TrackData> CreateTrackFromText(const std::string& text, std::string* error = nullptr);
    // Loads "TrackData/" + jsonFile from the application's built-in resources, then parses it.
    static std::shared_ptr<TrackData> CreateTrackFromJsonFile(const std::string& jsonFile, std::string* error = nullptr);
};

}  // namespace Vellum::Music::Data
