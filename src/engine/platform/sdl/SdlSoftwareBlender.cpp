#include "engine/platform/sdl/SdlSoftwareBlender.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Past this many pixel sizes the kept coverage is dropped and rebuilt as needed (bursts shrink through
// many sizes; tiles keep a few).
constexpr size_t GLOW_SIZES_CAPACITY = 256;

// SDL's software blending multiplies 8-bit values as (a × b) / 255, truncated; the same here keeps a frame
// identical whichever path drew it. The constant form is exact for every product of two bytes.
inline unsigned Mul255(unsigned a, unsigned b) {
    return (a * b * 0x8081u) >> 23;
}

Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The integer rectangle SDL's software renderer draws for a float one: each value truncated.
SDL_Rect Truncate(const DrawRect& r, bool atLeastOnePixel) {
    SDL_Rect out{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h)};
    if (atLeastOnePixel) {
        out.w = std::max(out.w, 1);
        out.h = std::max(out.h, 1);
    }
    return out;
}

struct Channels {
    int r, g, b, a;  // bit shifts
    bool hasAlpha;
};

Channels ChannelsOf(const SDL_PixelFormat* f) {
    return {f->Rshift, f->Gshift, f->Bshift, f->Ashift, f->Amask != 0};
}

}  // namespace

SdlSoftwareBlender::SdlSoftwareBlender() {
    glowPicture_.resize(static_cast<size_t>(GLOW_PICTURE_SIZE) * GLOW_PICTURE_SIZE);
    for (int y = 0; y < GLOW_PICTURE_SIZE; ++y)
        for (int x = 0; x < GLOW_PICTURE_SIZE; ++x)
            glowPicture_[static_cast<size_t>(y * GLOW_PICTURE_SIZE + x)] = GlowAlpha(x, y);
}

Uint8 SdlSoftwareBlender::GlowAlpha(int x, int y) {
    // A soft rounded halo, squarer than a circle so that a stretched one hugs a rectangular tile.
    constexpr float SIZE = GLOW_PICTURE_SIZE;
    const float u = std::abs((static_cast<float>(x) + 0.5f) / SIZE * 2 - 1);
    const float v = std::abs((static_cast<float>(y) + 0.5f) / SIZE * 2 - 1);
    const float d = std::pow(std::pow(u, 3.0f) + std::pow(v, 3.0f), 1.0f / 3.0f);
    const float t = std::clamp(1 - d, 0.0f, 1.0f);
    return ToByte(t * t * (3 - 2 * t));
}

bool SdlSoftwareBlender::CanDrawInto(const SDL_Surface* surface) {
    if (!surface || !surface->pixels || !surface->format || surface->format->BytesPerPixel != 4) return false;
    const SDL_PixelFormat* f = surface->format;
    auto eightBits = [](Uint32 mask, int shift) { return mask == 0 || (mask >> shift) == 0xFFu; };
    return f->Rmask && f->Gmask && f->Bmask && eightBits(f->Rmask, f->Rshift) &&
           eightBits(f->Gmask, f->Gshift) && eightBits(f->Bmask, f->Bshift) && eightBits(f->Amask, f->Ashift);
}

void SdlSoftwareBlender::FillRect(SDL_Surface* surface, const SDL_Rect& clip, const DrawRect& rect,
                                  Color color, DrawBlend blend) {
    const SDL_Rect whole = Truncate(rect, true);
    SDL_Rect area;
    if (!SDL_IntersectRect(&whole, &clip, &area)) return;
    const Channels ch = ChannelsOf(surface->format);
    const unsigned a = ToByte(color.a);
    // Colours are premultiplied once, as SDL does for a blended fill.
    const unsigned r = Mul255(ToByte(color.r), a), g = Mul255(ToByte(color.g), a),
                   b = Mul255(ToByte(color.b), a);
    const unsigned inva = 255 - a;
    const bool opaque = blend == DrawBlend::Alpha && a == 255;
    const Uint32 opaquePixel = (r << ch.r) | (g << ch.g) | (b << ch.b) | (ch.hasAlpha ? 0xFFu << ch.a : 0u);
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row =
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + area.x;
        if (opaque) {
            std::fill(row, row + area.w, opaquePixel);
            continue;
        }
        for (int x = 0; x < area.w; ++x) {
            const Uint32 p = row[x];
            unsigned pr = (p >> ch.r) & 0xFF, pg = (p >> ch.g) & 0xFF, pb = (p >> ch.b) & 0xFF;
            unsigned pa = ch.hasAlpha ? (p >> ch.a) & 0xFF : 0xFF;
            if (blend == DrawBlend::Alpha) {
                pr = Mul255(inva, pr) + r;
                pg = Mul255(inva, pg) + g;
                pb = Mul255(inva, pb) + b;
                pa = Mul255(inva, pa) + a;
            } else {
                pr = std::min(pr + r, 255u);
                pg = std::min(pg + g, 255u);
                pb = std::min(pb + b, 255u);
            }
            row[x] = (pr << ch.r) | (pg << ch.g) | (pb << ch.b) | (ch.hasAlpha ? pa << ch.a : 0u);
        }
    }
}

const SdlSoftwareBlender::Coverage& SdlSoftwareBlender::GlowCoverage(int width, int height) {
    const auto key = std::make_pair(width, height);
    if (auto it = glows_.find(key); it != glows_.end()) return it->second;
    if (glows_.size() >= GLOW_SIZES_CAPACITY) glows_.clear();
    Coverage c;
    c.width = width;
    c.height = height;
    c.alpha.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    c.spans.resize(static_cast<size_t>(height));
    // Nearest sampling stepped in 16.16 fixed point from half a step, as SDL's stretching blit does.
    const uint64_t stepX = (static_cast<uint64_t>(GLOW_PICTURE_SIZE) << 16) / static_cast<uint64_t>(width);
    const uint64_t stepY = (static_cast<uint64_t>(GLOW_PICTURE_SIZE) << 16) / static_cast<uint64_t>(height);
    uint64_t posY = stepY / 2;
    for (int y = 0; y < height; ++y, posY += stepY) {
        const Uint8* source = glowPicture_.data() + (posY >> 16) * GLOW_PICTURE_SIZE;
        Uint8* out = c.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        uint64_t posX = stepX / 2;
        int first = width, last = 0;
        for (int x = 0; x < width; ++x, posX += stepX) {
            out[x] = source[posX >> 16];
            if (out[x]) {
                first = std::min(first, x);
                last = x + 1;
            }
        }
        c.spans[static_cast<size_t>(y)] = {first, last};
    }
    return glows_.emplace(key, std::move(c)).first->second;
}

void SdlSoftwareBlender::AddGlow(SDL_Surface* surface, const SDL_Rect& clip, const DrawRect& rect,
                                 Color color) {
    const SDL_Rect whole = Truncate(rect, false);
    if (whole.w <= 0 || whole.h <= 0) return;
    SDL_Rect area;
    if (!SDL_IntersectRect(&whole, &clip, &area)) return;
    const unsigned modR = ToByte(color.r), modG = ToByte(color.g), modB = ToByte(color.b),
                   modA = ToByte(color.a);
    if (modA == 0 || (modR | modG | modB) == 0) return;
    // What one pixel of coverage adds, per coverage value: the picture is white, so its colour is the tint,
    // its alpha the picture's times the opacity, and the colour is weighted by that alpha before adding.
    Uint32 add[256];
    const Channels ch = ChannelsOf(surface->format);
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned alpha = Mul255(v, modA);
        const unsigned r = alpha < 255 ? Mul255(modR, alpha) : modR;
        const unsigned g = alpha < 255 ? Mul255(modG, alpha) : modG;
        const unsigned b = alpha < 255 ? Mul255(modB, alpha) : modB;
        add[v] = (r << 16) | (g << 8) | b;
    }
    const Coverage& c = GlowCoverage(whole.w, whole.h);
    for (int y = area.y; y < area.y + area.h; ++y) {
        const int cy = y - whole.y;
        const auto [spanFirst, spanLast] = c.spans[static_cast<size_t>(cy)];
        const int x0 = std::max(area.x, whole.x + spanFirst),
                  x1 = std::min(area.x + area.w, whole.x + spanLast);
        if (x0 >= x1) continue;
        const Uint8* coverage =
            c.alpha.data() + static_cast<size_t>(cy) * static_cast<size_t>(c.width) - whole.x;
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = x0; x < x1; ++x) {
            const Uint32 a = add[coverage[x]];
            if (!a) continue;
            const Uint32 p = row[x];
            const unsigned pr = std::min(((p >> ch.r) & 0xFF) + (a >> 16), 255u);
            const unsigned pg = std::min(((p >> ch.g) & 0xFF) + ((a >> 8) & 0xFF), 255u);
            const unsigned pb = std::min(((p >> ch.b) & 0xFF) + (a & 0xFF), 255u);
            row[x] = (p & (ch.hasAlpha ? 0xFFu << ch.a : 0u)) | (pr << ch.r) | (pg << ch.g) | (pb << ch.b);
        }
    }
}

}  // namespace engine
