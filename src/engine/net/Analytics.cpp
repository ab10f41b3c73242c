/*
 * Builds each analytics event as a JSON object, keeps it in memory, appends it to the open file
 * and passes it to the forwarder. One process-wide state holds all of this, and its mutex guards
 * every access. Events work without an open file or a forwarder; those steps are then skipped.
 */
#include "engine/net/Analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <mutex>

#include "engine/app/Log.h"

namespace engine {
namespace {

struct AnalyticsState {
    std::mutex mutex;
    std::ofstream file;
    std::function<void(const nlohmann::ordered_json&)> forwarder;
    std::vector<nlohmann::ordered_json> captured;
};

// A function-local static is created on first use, and the language makes that creation
// thread-safe.
AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: 126 and 11 print as
    // 2026-12.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

}  // namespace

bool Analytics::OpenFile(const std::filesystem::path& file) {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    // Opening a stream that is already open fails, so the previous file is closed first. A
    // successful open also clears the error state that closing an unopened stream leaves behind.
    s.file.close();
    std::error_code ignored;
    // A folder error is not reported here, since the open below then fails and logs it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    s.file.open(file, std::ios::app);
    if (!s.file) {
        Log::Warning("Analytics: cannot open " + file.string() + "; events are not kept");
        return false;
    }
    return true;
}

void Analytics::CloseFile() {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Analytics::SetForwarder(std::function<void(const nlohmann::ordered_json&)> forwarder) {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    s.forwarder = std::move(forwarder);
}

void Analytics::CustomEvent(std::string_view name, const nlohmann::ordered_json& parameters) {
    nlohmann::ordered_json event;
    event["event"] = std::string(name);
    event["time"] = UtcNow();
    // Parameters that are not an object, such as null or an array, are recorded as {}.
    event["parameters"] = parameters.is_object() ? parameters : nlohmann::ordered_json::object();
    std::function<void(const nlohmann::ordered_json&)> forwarder;
    {
        AnalyticsState& s = State();
        std::lock_guard lock(s.mutex);
        // Capture and file write share one lock, so both hold events in the same order even when
        // several threads report.
        s.captured.push_back(event);
        if (s.file.is_open()) {
            // Indent -1 keeps the event on one line, and the replace handler substitutes invalid
            // UTF-8 instead of throwing.
            s.file << event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
            s.file.flush();
        }
        forwarder = s.forwarder;
    }
    // Called on a copy after the lock is released, so a forwarder may itself use Analytics without
    // deadlocking.
    if (forwarder) forwarder(event);
}

std::vector<nlohmann::ordered_json> Analytics::Captured() {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

void Analytics::ClearCaptured() {
    AnalyticsState& s = State();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
}

}  // namespace engine
