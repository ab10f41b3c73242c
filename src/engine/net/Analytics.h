// Analytics events: each event is appended as one JSON line to a local file (the application opens
// "<data>/analytics.jsonl" at start) and, when a forwarder is set, handed on (for instance to a backend).
//   engine::Analytics::CustomEvent("CompleteTrack", {{"playerId", id}, {"trackIdentifier", track}});
// A line reads {"event":"CompleteTrack","time":"2026-12-23T10:44:20.123Z","parameters":{…}}.
// Events must not carry secrets (tickets, tokens, e-mail addresses): the file is plain text.
#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

namespace engine {

class Analytics {
public:
    // Appends every later event to this file (created with its folder); false when it cannot be opened.
    static bool OpenFile(const std::filesystem::path& file);
    static void CloseFile();
    // Receives every later event as its line's JSON; empty: none. Runs on the caller's thread.
    static void SetForwarder(std::function<void(const nlohmann::ordered_json& event)> forwarder);

    static void CustomEvent(std::string_view name, const nlohmann::ordered_json& parameters);

    // Every event since the last ClearCaptured(), in order (tests). Thread-safe.
    static std::vector<nlohmann::ordered_json> Captured();
    static void ClearCaptured();
};

}  // namespace engine
