#include "engine/input/Clipboard.h"

#include <utility>

namespace engine {
namespace {

struct State {
    Clipboard::Getter get;
    Clipboard::Setter set;
    std::string memory;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string Clipboard::GetText() {
    State& s = state();
    return s.get ? s.get() : s.memory;
}

void Clipboard::SetText(const std::string& text) {
    State& s = state();
    if (s.set) {
        s.set(text);
    } else {
        s.memory = text;
    }
}

void Clipboard::SetHandlers(Getter get, Setter set) {
    State& s = state();
    s.get = std::move(get);
    s.set = std::move(set);
}

}  // namespace engine
