/*
 * Builds sprites from a surface kind and a set of text parameters. Each public method chooses the
 * parameters, taking edge, accent and texture from the shared Style, and Painted adds the pixel
 * size and wraps the recipe in a new sprite.
 */
#include "ui/Surfaces.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "engine/render/SurfacePainter.h"
#include "ui/Style.h"

namespace {

using Params = std::map<std::string, std::string>;

engine::SpriteRef Painted(const char* kind, engine::Vector2 size, Params params) {
    // Sizes are rounded to the nearest whole number and kept at 1 or more: 319.6 by 0.2 becomes
    // 320 by 1. The recipe and the sprite get the same pair, so they agree on the size.
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    params["w"] = std::to_string(w);
    params["h"] = std::to_string(h);
    return std::make_shared<engine::Sprite>(
        engine::Sprite{engine::SurfacePainter::Recipe(kind, params), w, h});
}

}  // namespace

engine::SpriteRef Surfaces::Plate(engine::Vector2 size, engine::Color base, engine::Color accent,
                                  int border) {
    return Painted("plate", size,
                   {{"base", engine::SurfacePainter::Hex(base)},
                    {"edge", engine::SurfacePainter::Hex(Style::Get().Colour("ironEdge"))},
                    {"accent", engine::SurfacePainter::Hex(accent)},
                    {"border", std::to_string(border)}});
}

engine::SpriteRef Surfaces::WorldCard(std::string_view worldId, engine::Vector2 size, engine::Color base,
                                      int border) {
    const Style& style = Style::Get();
    // Each world's seed differs, so two cards of one texture never look copied.
    uint32_t seed = 17;
    // The seed depends on the id alone, so a world gets the same one on each run: "a" gives 17 *
    // 31 + 97 = 624. Unsigned arithmetic may wrap on long ids, and the cast keeps bytes above 127
    // from turning negative where char is signed.
    for (char c : worldId) seed = seed * 31 + static_cast<unsigned char>(c);
    return Painted("card", size,
                   {{"base", engine::SurfacePainter::Hex(base)},
                    {"edge", engine::SurfacePainter::Hex(style.Colour("ironEdge"))},
                    {"accent", engine::SurfacePainter::Hex(style.WorldAccent(worldId))},
                    {"pattern", style.WorldTexture(worldId)},
                    {"border", std::to_string(border)},
                    {"seed", std::to_string(seed % 100000)}});
}

engine::SpriteRef Surfaces::ButtonFace(engine::Vector2 size) {
    return Painted("button", size, {});
}
