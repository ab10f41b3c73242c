// The system clipboard as plain UTF-8 text. The desktop platform installs its handlers; without them
// (headless runs, tests) the clipboard lives in memory, so copy and paste still work inside the game.
#pragma once

#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    static std::string GetText();
    static void SetText(const std::string& text);

    using Getter = std::function<std::string()>;
    using Setter = std::function<void(const std::string&)>;
    // Null handlers return to the in-memory clipboard.
    static void SetHandlers(Getter get, Setter set);
};

}  // namespace engine
