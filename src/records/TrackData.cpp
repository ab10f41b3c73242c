#include "records/TrackData.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "core/AssetPaths.h"
#include "engine/app/Log.h"

namespace Vellum::Music::Data {
namespace {

using nlohmann::json;

// A JSON number that holds a whole value in the range of T: 120 and 120.0 are whole, 120.5 is not.
template <class T>
std::optional<T> WholeNumber(const json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
            return static_cast<T>(u);
        }
        const auto i = value.get<int64_t>();
        if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
            i > static_cast<int64_t>(std::numeric_limits<T>::max()))
            return std::nullopt;
        return static_cast<T>(i);
    }
    if (!value.is_number_float()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::trunc(d) != d) return std::nullopt;
    if (d < static_cast<double>(std::numeric_limits<T>::min()) ||
        d > static_cast<double>(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(d);
}

// Reads an optional field: absent or null keeps the default; a value of another type is an error. An
// integer field takes any JSON number with a whole value (charts written by tools often say 120.0).
template <class T>
bool ReadField(const json& obj, const char* key, T& out, std::string& error, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return true;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) {
            out = it->get<std::string>();
            return true;
        }
    } else if constexpr (std::is_integral_v<T>) {
        if (std::optional<T> whole = WholeNumber<T>(*it)) {
            out = *whole;
            return true;
        }
        if (it->is_number()) {
            error = where + "\"" + key + "\" must be a whole number, not " + it->dump();
            return false;
        }
    } else if (it->is_number()) {
        out = it->get<T>();
        return true;
    }
    error = where + "\"" + key + "\" has the wrong type";
    return false;
}

engine::Error Fail(const std::string& reason, engine::ErrorCode code = engine::ErrorCode::Unreadable) {
    engine::Log::Error("The chart cannot be read: " + reason);
    return engine::Error{code, reason};
}

}  // namespace

TrackData::ChartResult TrackData::CreateTrackFromText(const std::string& text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return Fail("the text is not a JSON object");
    auto track = std::make_shared<TrackData>();
    std::string reason;
    if (!ReadField(doc, "identifier", track->identifier, reason, "") ||
        !ReadField(doc, "bpm", track->bpm, reason, "") ||
        !ReadField(doc, "currentNoteIndex", track->currentNoteIndex, reason, ""))
        return Fail(reason);
    auto notes = doc.find("notes");
    if (notes == doc.end() || !notes->is_array()) return Fail("the chart has no \"notes\" array");
    track->notes.reserve(notes->size());
    for (size_t i = 0; i < notes->size(); ++i) {
        const json& n = (*notes)[i];
        std::string where = "note " + std::to_string(i) + ": ";
        if (!n.is_object()) return Fail(where + "is not an object");
        Note note;
        if (!ReadField(n, "offsetSeconds", note.offsetSeconds, reason, where) ||
            !ReadField(n, "lane", note.lane, reason, where) ||
            !ReadField(n, "noteType", note.noteType, reason, where) ||
            !ReadField(n, "longNoteDuration", note.longNoteDuration, reason, where))
            return Fail(reason);
        track->notes.push_back(std::move(note));
    }
    for (Note& note : track->notes) note.SetParentTrack(track.get());
    return track;
}

TrackData::ChartResult TrackData::CreateTrackFromTextAsset(const engine::TextAsset& textAsset) {
    return CreateTrackFromText(textAsset.text);
}

TrackData::ChartResult TrackData::CreateTrackFromJsonFile(const std::string& jsonFile) {
    if (jsonFile.find("..") != std::string::npos)
        return Fail("the resource name " + jsonFile + " is not allowed", engine::ErrorCode::InvalidArgument);
    std::filesystem::path base = AssetPaths::Root() / "resources" / "TrackData";
    std::ifstream in(base / jsonFile);
    if (!in) in.open(base / (jsonFile + ".json"));
    if (!in)
        return Fail("the resource TrackData/" + jsonFile + " does not exist", engine::ErrorCode::NotFound);
    std::stringstream text;
    text << in.rdbuf();
    return CreateTrackFromText(text.str());
}

}  // namespace Vellum::Music::Data
