// Pictures drawn from a recipe instead of read from a file: forged-iron plates with rivets and a glowing
// seam, framed panels, textured cards and dithered gradients. A sprite whose texture is a recipe name
// ("surface:plate?w=1040&h=580&accent=c81c17") is painted once by the renderer and kept like a loaded
// picture. Colours are six hex digits; sizes are pixels. Painting is deterministic for a recipe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"

namespace engine {

struct SurfaceImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // row-major, each 0xAARRGGBB
    bool opaque = true;            // every pixel has full alpha

    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class SurfacePainter {
public:
    static constexpr std::string_view PREFIX = "surface:";
    static bool IsRecipe(std::string_view texture) { return texture.substr(0, PREFIX.size()) == PREFIX; }

    // A recipe name of `kind` with parameters in a stable order.
    static std::string Recipe(std::string_view kind, const std::map<std::string, std::string>& params);
    // Six hex digits of a colour's red, green and blue.
    static std::string Hex(Color colour);

    // Paints a recipe. Kinds: "iron" (riveted door: w, h, base, seam, seamSide left|right, seed),
    // "plate" (framed panel: w, h, base, edge, accent, border, rivets 0|1, seed), "card" (a plate with a
    // world's texture: pattern brushed|scratched|grid|veins|frost|hammered|embers and accent),
    // "gradient" (top, bottom, glow, w, h; dithered so that no band shows), "button" (w, h, base, edge).
    // An unknown kind or a size out of 1..4096 gives an empty image.
    static SurfaceImage Paint(std::string_view recipe);
};

}  // namespace engine
