// The engine's log: three levels, written to stderr and, once a file is opened, to a log file.
// Tests read back what was logged through Log::Captured(), so log lines are part of the contract.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Appends every later line to this file (created with its folder); false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    // Lines are echoed to stderr unless silenced (tests keep their output readable).
    static void SetEchoToStderr(bool echo);

    // Every line since the last ClearCaptured(), in order. Thread-safe.
    static std::vector<LogEntry> Captured();
    static bool Contains(std::string_view text);
    static void ClearCaptured();
};

}  // namespace engine
