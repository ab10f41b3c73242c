#include "app/InputScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/input/GamepadButton.h"
#include "engine/input/Key.h"

namespace {

using Kind = InputScriptStep::Kind;

struct PadName {
    const char* name;
    engine::GamepadButton button;
};

constexpr PadName PAD_NAMES[] = {
    {"south", engine::GamepadButton::SOUTH},    {"east", engine::GamepadButton::EAST},
    {"west", engine::GamepadButton::WEST},      {"north", engine::GamepadButton::NORTH},
    {"up", engine::GamepadButton::DPAD_UP},     {"down", engine::GamepadButton::DPAD_DOWN},
    {"left", engine::GamepadButton::DPAD_LEFT}, {"right", engine::GamepadButton::DPAD_RIGHT},
    {"start", engine::GamepadButton::START},    {"back", engine::GamepadButton::BACK},
};

bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// The rest of the line after the command: a "quoted" text (\" and \\ escaped) or the bare word.
bool ParseText(const std::string& rest, std::string& out) {
    size_t i = rest.find_first_not_of(" \t");
    if (i == std::string::npos) return false;
    if (rest[i] != '"') {
        const size_t end = rest.find_last_not_of(" \t");
        out = rest.substr(i, end - i + 1);
        return true;
    }
    out.clear();
    for (++i; i < rest.size(); ++i) {
        if (rest[i] == '\\' && i + 1 < rest.size()) {
            out += rest[++i];
        } else if (rest[i] == '"') {
            return true;
        } else {
            out += rest[i];
        }
    }
    return false;  // no closing quote
}

// Drops a comment: '#' outside quotes.
std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && quoted) {
            ++i;
        } else if (line[i] == '"') {
            quoted = !quoted;
        } else if (line[i] == '#' && !quoted) {
            return line.substr(0, i);
        }
    }
    return line;
}

}  // namespace

InputScript::Steps InputScript::Parse(const std::string& text) {
    std::vector<InputScriptStep> steps;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string line = StripComment(raw);
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        std::string rest;
        std::getline(words, rest);
        std::istringstream args(rest);
        InputScriptStep step;
        step.line = lineNo;
        auto fail = [&](const std::string& why) {
            return engine::Error{engine::ErrorCode::InvalidArgument,
                                 "line " + std::to_string(lineNo) + ": " + why};
        };
        std::string a, b;
        if (command == "at" || command == "wait") {
            double s = 0;
            if (!(args >> a) || !ParseNumber(a, s) || s < 0)
                return fail(command + " needs a number of seconds");
            step.kind = command == "at" ? Kind::At : Kind::Wait;
            step.seconds = s;
        } else if (command == "until") {
            if (!(args >> a) || a.size() < 2 || a[0] != '@') return fail("until needs @ObjectName");
            step.kind = Kind::Until;
            step.text = a.substr(1);
            step.seconds = 60;
            if (args >> b) {
                double s = 0;
                if (!ParseNumber(b, s) || s <= 0) return fail("until needs a positive number of seconds");
                step.seconds = s;
            }
        } else if (command == "key" || command == "keydown" || command == "keyup") {
            if (!(args >> a)) return fail(command + " needs a key name");
            const engine::Key k = engine::KeyFromControlName(a);
            if (k == engine::Key::NONE) return fail("unknown key '" + a + "'");
            step.kind = command == "key" ? Kind::Key : command == "keydown" ? Kind::KeyDown : Kind::KeyUp;
            step.key = static_cast<int>(k);
        } else if (command == "text") {
            if (!ParseText(rest, step.text)) return fail("text needs a \"quoted text\"");
            step.kind = Kind::Text;
        } else if (command == "click") {
            if (!(args >> a)) return fail("click needs x y or @ObjectName");
            if (a[0] == '@') {
                step.kind = Kind::ClickObject;
                step.text = a.substr(1);
                if (step.text.empty()) return fail("click @ needs an object name");
            } else {
                double x = 0, y = 0;
                if (!(args >> b) || !ParseNumber(a, x) || !ParseNumber(b, y)) return fail("click needs x y");
                step.kind = Kind::Click;
                step.x = static_cast<float>(x);
                step.y = static_cast<float>(y);
            }
        } else if (command == "wheel") {
            double n = 0;
            if (!(args >> a) || !ParseNumber(a, n)) return fail("wheel needs a number of notches");
            step.kind = Kind::Wheel;
            step.y = static_cast<float>(n);
        } else if (command == "pad") {
            if (!(args >> a)) return fail("pad needs a button name");
            bool found = false;
            for (const PadName& p : PAD_NAMES)
                if (a == p.name) {
                    step.key = static_cast<int>(p.button);
                    found = true;
                }
            if (!found) return fail("unknown pad button '" + a + "'");
            step.kind = Kind::Pad;
        } else if (command == "screenshot") {
            if (!ParseText(rest, step.text)) return fail("screenshot needs a file");
            step.kind = Kind::Screenshot;
        } else if (command == "log") {
            if (!ParseText(rest, step.text)) return fail("log needs a text");
            step.kind = Kind::Log;
        } else if (command == "quit") {
            step.kind = Kind::Quit;
        } else {
            return fail("unknown command '" + command + "'");
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

InputScript::Steps InputScript::Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return engine::Error{engine::ErrorCode::NotFound, "cannot read the input script " + file};
    std::stringstream text;
    text << in.rdbuf();
    auto steps = Parse(text.str());
    if (!steps) return engine::Error{steps.error().code, file + ", " + steps.error().message};
    return steps;
}
