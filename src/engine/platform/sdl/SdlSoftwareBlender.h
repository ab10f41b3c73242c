// Blended drawing straight into a 32-bit surface, for SDL's software renderer: alpha and additive
// rectangles and additive glows. SDL's own software paths convert and divide per pixel and scale the
// glow picture on every copy; these loops use the same arithmetic (so a frame looks as SDL would draw
// it) with the glow's coverage kept per pixel size, which makes blended overdraw several times cheaper.
//   blender.FillRect(surface, clip, rect, colour, DrawBlend::Alpha);
//   blender.AddGlow(surface, clip, rect, colour);
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class SdlSoftwareBlender {
public:
    // Side of the glow picture whose alpha the halos sample (the same picture the renderer makes).
    static constexpr int GLOW_PICTURE_SIZE = 128;

    SdlSoftwareBlender();

    // True when the loops can write this surface: 32 bits a pixel, 8 bits a colour channel.
    static bool CanDrawInto(const SDL_Surface* surface);
    // The glow picture's alpha at (x, y) of GLOW_PICTURE_SIZE², full at the centre, none at the edge.
    static Uint8 GlowAlpha(int x, int y);

    // A rectangle of `color` (straight alpha) blended over the pixels inside `clip`. Pixels inside `skip`
    // (ones a later opaque command covers) are left as they are.
    void FillRect(SDL_Surface* surface, const SDL_Rect& clip, const DrawRect& rect, Color color,
                  DrawBlend blend, const SDL_Rect* skip = nullptr);
    // The glow picture stretched over `rect`, tinted by `color`, added to the pixels inside `clip` but
    // outside `skip`.
    void AddGlow(SDL_Surface* surface, const SDL_Rect& clip, const DrawRect& rect, Color color,
                 const SDL_Rect* skip = nullptr);
    // An opaque picture (rows of 0xAARRGGBB, `width` a row) copied unscaled with its top-left corner at
    // (x, y), inside `clip`: what SDL writes for an opaque copy, the colour bytes moved to the surface's
    // order and an unused fourth byte left zero.
    static void CopyOpaque(SDL_Surface* surface, const SDL_Rect& clip, int x, int y, const uint32_t* argb,
                           int width, int height);
    // Pixel sizes whose glow coverage is kept (cleared when it grows past its capacity).
    size_t cachedGlowSizes() const { return glows_.size(); }

    // Where each channel's byte sits in a pixel (little-endian: the byte of a shift of 8·n is byte n).
    struct Channels {
        int r, g, b, a;
        bool hasAlpha;
    };

    // True when `picture` is 32-bit ARGB and white wherever it is not wholly transparent (a text rendered
    // in white): then only its alpha matters.
    static bool IsWhite(SDL_Surface* picture);
    // True when texts can be blended into this surface the way SDL blends them: colour bytes in the order
    // of an ARGB picture and no alpha channel (the usual window format).
    static bool CanBlendTextsInto(const SDL_Surface* surface);
    // A white picture (IsWhite) tinted by `color` (its alpha the opacity) and blended unscaled with its
    // top-left corner at (x, y), inside `clip`, with SDL's arithmetic for a tinted copy (or, untinted and
    // opaque, for a plain one). The surface must pass CanBlendTextsInto.
    static void BlendWhite(SDL_Surface* surface, const SDL_Rect& clip, int x, int y,
                           const SDL_Surface* picture, Color color);

private:
    struct Coverage {
        int width = 0, height = 0;
        std::vector<Uint8> alpha;                // width × height
        std::vector<std::pair<int, int>> spans;  // per row: first and one-past-last non-zero column
    };
    static void FillRow(Uint32* row, int count, Uint32 pixel);
    static void BlendRows(SDL_Surface* surface, const SDL_Rect& area, const Channels& ch, unsigned r,
                          unsigned g, unsigned b, unsigned a);
    const Coverage& GlowCoverage(int width, int height);

    std::vector<Uint8> glowPicture_;  // GLOW_PICTURE_SIZE² alpha values
    std::map<std::pair<int, int>, Coverage> glows_;
};

}  // namespace engine
