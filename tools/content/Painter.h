// Procedural pictures for the demo content, as PNG bytes: a track's cover art, a world's background and
// its badge. Each is drawn from the world's palette and a seed, so every track looks different but the
// tracks of one world belong together.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

using Rgb = std::array<float, 3>;  // 0..1

struct Palette {
    Rgb dark{0.05f, 0.05f, 0.07f};
    Rgb main{0.6f, 0.1f, 0.1f};
    Rgb light{0.95f, 0.8f, 0.4f};
    int sides = 6;  // the badge's and motif's polygon
};

std::string PaintArtwork(const Palette& palette, uint32_t seed, int size = 256);
std::string PaintBackground(const Palette& palette, uint32_t seed, int width = 640, int height = 360);
std::string PaintBadge(const Palette& palette, int size = 128);

// PNG bytes of 8-bit pixels, rows top to bottom, `channels` 3 (RGB) or 4 (RGBA).
std::string EncodePng(int width, int height, int channels, const unsigned char* pixels);

// A stable seed from a text.
uint32_t SeedOf(const std::string& text);

}  // namespace content
