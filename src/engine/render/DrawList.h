// The frame's drawing as plain commands, independent of the graphics backend: the scene renderer fills
// it (world sprites, glows, bursts, then every canvas), a backend (SDL) executes it in order.
// Commands borrow strings from the components they came from and are valid until the next frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/ui/Text.h"

namespace engine {

enum class DrawKind : uint8_t {
    Rect,     // a plain coloured rectangle
    Texture,  // a picture (asset address or file), part `source` of it
    Glow,     // the soft halo picture of the backend, usually additive
    Text,     // a text label laid out inside `rect`
    ClipPush,  // from here on, draw only inside `rect` (within any clip already pushed)
    ClipPop,   // back to the clip before the matching ClipPush
};

enum class DrawBlend : uint8_t { Alpha, Additive };

// Screen pixels, origin top-left, y down.
struct DrawRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

struct DrawCommand {
    DrawKind kind = DrawKind::Rect;
    DrawBlend blend = DrawBlend::Alpha;
    DrawRect rect;
    // Fraction of the picture drawn (0..1 on each axis): filled images show their left part.
    DrawRect source{0, 0, 1, 1};
    Color color;
    const std::string* texture = nullptr;  // Texture: the sprite's picture
    const std::string* text = nullptr;     // Text: UTF-8
    const std::string* font = nullptr;     // Text: font name or file, empty = default
    float fontPixels = 0;                  // Text: glyph height in screen pixels
    TextAlignment alignment = TextAlignment::Center;
};

class DrawList {
public:
    explicit DrawList(size_t reserveCommands = 1024) { commands_.reserve(reserveCommands); }
    void Clear() { commands_.clear(); }
    DrawCommand& Add() { return commands_.emplace_back(); }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }

    // The colour the frame starts from (the main camera's background).
    Color clearColor{0, 0, 0, 1};

private:
    std::vector<DrawCommand> commands_;
};

}  // namespace engine
