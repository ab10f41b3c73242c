#include "engine/app/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool echo = true;
    std::vector<LogEntry> captured;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

// Keeps a long-running game from growing the in-memory copy without bound.
constexpr size_t MAX_CAPTURED = 100000;

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.captured.size() >= MAX_CAPTURED) s.captured.erase(s.captured.begin(), s.captured.begin() + MAX_CAPTURED / 2);
    s.captured.push_back({level, std::string(message)});
    if (s.echo) std::cerr << "[" << LevelName(level) << "] " << message << '\n';
    if (s.file.is_open()) {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", std::gmtime(&now));
        s.file << stamp << " [" << LevelName(level) << "] " << message << '\n';
        s.file.flush();
    }
}

bool Log::OpenFile(const std::string& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Log::SetEchoToStderr(bool echo) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

std::vector<LogEntry> Log::Captured() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

bool Log::Contains(std::string_view text) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    for (const LogEntry& e : s.captured)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

void Log::ClearCaptured() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.captured.clear();
}

}  // namespace engine
