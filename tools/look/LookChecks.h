// The checks that keep the game legible and calm: text contrast against what it is read on (WCAG's
// ratio), how much of a frame is one flat colour, and whether the lane colours stay apart for players
// with red-green colour blindness (each pair's CIELAB difference after simulating deuteranopia and
// protanopia).
#pragma once

#include <array>
#include <string>
#include <vector>

namespace look {

using Rgb = std::array<float, 3>;  // sRGB, 0..1

// WCAG relative luminance and contrast ratio (1..21).
float Luminance(const Rgb& c);
float ContrastRatio(const Rgb& a, const Rgb& b);
// `top` at opacity `alpha` over `below`.
Rgb Over(const Rgb& top, float alpha, const Rgb& below);

enum class Vision { Normal, Deuteranopia, Protanopia };
// What a viewer with full dichromacy of that kind sees (Machado, Oliveira and Fernandes 2009).
Rgb Simulate(const Rgb& c, Vision vision);
// CIE 1976 colour difference of two sRGB colours (D65).
float DeltaE(const Rgb& a, const Rgb& b);

struct LanePair {
    int first = 0, second = 0;
    Vision vision = Vision::Normal;
    float deltaE = 0;
};
// The closest pair of lane colours under each kind of vision.
std::vector<LanePair> ClosestLanePairs(const std::vector<Rgb>& lanes);

// The share (0..1) of the picture's pixels that have the single most common colour.
float LargestFlatShare(const unsigned char* rgba, int width, int height);

struct TextBox {
    std::string text;
    Rgb color{};
    float alpha = 1;
    bool covered = false;
    Rgb backgroundDarkest{}, backgroundLightest{};
};
// The worst contrast of a text against the background under it (its colour blended over each).
float TextContrast(const TextBox& box);
// The text boxes a screenshot's text list holds (FILE.texts.json); throws on a malformed file.
std::vector<TextBox> ReadTextBoxes(const std::string& file);

}  // namespace look
