#include "engine/platform/sdl/SdlSoftwareBlender.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

SdlSoftwareBlender::Channels ChannelsOf(const SDL_PixelFormat* f) {
    const int r = f->Rshift / 8, g = f->Gshift / 8, b = f->Bshift / 8;
    // Without alpha, the fourth byte is the one no colour uses (the four indices add up to 6).
    return {r, g, b, f->Amask ? f->Ashift / 8 : 6 - r - g - b, f->Amask != 0};
}

#if defined(__SSE2__)
// x / 255 for 16-bit lanes holding products of two bytes, exactly: (x + 1 + (x >> 8)) >> 8.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// Four pixels of a white picture (ARGB) blended into four XRGB pixels, as the scalar loop of BlendWhite
// does: tinted or faded with SDL's divisions, else SDL's plain blend; the fourth byte is left as it was.
inline void BlendWhiteFour(const Uint32* from, Uint32* to, unsigned modR, unsigned modG, unsigned modB,
                           unsigned modA) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i alpha32 = _mm_srli_epi32(source, 24);
    const __m128i transparent = _mm_cmpeq_epi32(alpha32, zero);
    if (_mm_movemask_epi8(transparent) == 0xFFFF) return;
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    // Each pixel's alpha in the four 16-bit lanes of its channels.
    const __m128i pair = _mm_or_si128(alpha32, _mm_slli_epi32(alpha32, 16));
    const __m128i alphaLow = _mm_unpacklo_epi32(pair, pair), alphaHigh = _mm_unpackhi_epi32(pair, pair);
    const __m128i belowLow = _mm_unpacklo_epi8(below, zero), belowHigh = _mm_unpackhi_epi8(below, zero);
    const __m128i all = _mm_set1_epi16(255);
    const __m128i colourBytes = _mm_set1_epi32(0x00FFFFFF);
    __m128i out;
    if (modR == 255 && modG == 255 && modB == 255 && modA == 255) {
        // (255 × alpha) >> 8 plus (below × (255 − alpha)) >> 8; transparent keeps, opaque replaces.
        auto blend = [&](__m128i a, __m128i d) {
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(a, all), 8),
                                 _mm_srli_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(all, a)), 8));
        };
        const __m128i mixed = _mm_packus_epi16(blend(alphaLow, belowLow), blend(alphaHigh, belowHigh));
        const __m128i opaque = _mm_cmpeq_epi32(alpha32, _mm_set1_epi32(255));
        out = _mm_or_si128(_mm_and_si128(mixed, colourBytes), _mm_andnot_si128(colourBytes, below));
        out = _mm_or_si128(_mm_andnot_si128(opaque, out), opaque);
        out = _mm_or_si128(_mm_and_si128(transparent, below), _mm_andnot_si128(transparent, out));
    } else {
        // The tint in the lanes of blue, green, red (little-endian XRGB), none in the fourth.
        const __m128i tint =
            _mm_setr_epi16(static_cast<short>(modB), static_cast<short>(modG), static_cast<short>(modR), 0,
                           static_cast<short>(modB), static_cast<short>(modG), static_cast<short>(modR), 0);
        const __m128i opacity = _mm_set1_epi16(static_cast<short>(modA));
        auto blend = [&](__m128i a, __m128i d) {
            const __m128i faded = Div255(_mm_mullo_epi16(a, opacity));
            return _mm_add_epi16(Div255(_mm_mullo_epi16(faded, tint)),
                                 Div255(_mm_mullo_epi16(_mm_sub_epi16(all, faded), d)));
        };
        const __m128i mixed = _mm_packus_epi16(blend(alphaLow, belowLow), blend(alphaHigh, belowHigh));
        out = _mm_or_si128(_mm_and_si128(mixed, colourBytes), _mm_andnot_si128(colourBytes, below));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), out);
}
#endif

Uint8* Row(SDL_Surface* surface, int y) {
    return static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
}

// Calls `draw` with the pieces of `area` outside `skip` (the whole area without one): above and below
// it, then to its left and right.
template <typename Draw>
void ForEachPiece(const SDL_Rect& area, const SDL_Rect* skip, Draw draw) {
    SDL_Rect hole;
    if (!skip || !SDL_IntersectRect(&area, skip, &hole)) {
        draw(area);
        return;
    }
    const int bottom = area.y + area.h, holeBottom = hole.y + hole.h;
    const int right = area.x + area.w, holeRight = hole.x + hole.w;
    if (hole.y > area.y) draw(SDL_Rect{area.x, area.y, area.w, hole.y - area.y});
    if (holeBottom < bottom) draw(SDL_Rect{area.x, holeBottom, area.w, bottom - holeBottom});
    if (hole.x > area.x) draw(SDL_Rect{area.x, hole.y, hole.x - area.x, hole.h});
    if (holeRight < right) draw(SDL_Rect{holeRight, hole.y, right - holeRight, hole.h});
}

}  // namespace

SdlSoftwareBlender::SdlSoftwareBlender() {
    glowPicture_.resize(static_cast<size_t>(GLOW_PICTURE_SIZE) * GLOW_PICTURE_SIZE);
    for (int y = 0; y < GLOW_PICTURE_SIZE; ++y)
        for (int x = 0; x < GLOW_PICTURE_SIZE; ++x)
            glowPicture_[static_cast<size_t>(y) * GLOW_PICTURE_SIZE + static_cast<size_t>(x)] =
                GlowAlpha(x, y);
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
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return false;
    return f->Rmask && f->Gmask && f->Bmask && eightBits(f->Rmask, f->Rshift) &&
           eightBits(f->Gmask, f->Gshift) && eightBits(f->Bmask, f->Bshift) && eightBits(f->Amask, f->Ashift);
}

void SdlSoftwareBlender::FillRect(SDL_Surface* surface, const SDL_Rect& clip, const DrawRect& rect,
                                  Color color, DrawBlend blend, const SDL_Rect* skip) {
    const SDL_Rect whole = Truncate(rect, true);
    SDL_Rect area;
    if (!SDL_IntersectRect(&whole, &clip, &area)) return;
    const Channels ch = ChannelsOf(surface->format);
    const unsigned a = ToByte(color.a);
    // Colours are premultiplied once, as SDL does for a blended fill.
    const unsigned r = Mul255(ToByte(color.r), a), g = Mul255(ToByte(color.g), a),
                   b = Mul255(ToByte(color.b), a);
    if (blend == DrawBlend::Alpha && a == 255) {
        const Uint32 pixel =
            r << (8 * ch.r) | g << (8 * ch.g) | b << (8 * ch.b) | (ch.hasAlpha ? 0xFFu << (8 * ch.a) : 0u);
        ForEachPiece(area, skip, [&](const SDL_Rect& piece) {
            for (int y = piece.y; y < piece.y + piece.h; ++y)
                FillRow(reinterpret_cast<Uint32*>(Row(surface, y)) + piece.x, piece.w, pixel);
        });
        return;
    }
    if (blend == DrawBlend::Alpha) {
        ForEachPiece(area, skip, [&](const SDL_Rect& piece) { BlendRows(surface, piece, ch, r, g, b, a); });
        return;
    }
    // Additive: every channel's new value depends only on its old one, a table per channel.
    Uint8 lut[3][256];
    const unsigned add[3] = {r, g, b};
    for (int c = 0; c < 3; ++c)
        for (unsigned v = 0; v < 256; ++v) lut[c][v] = static_cast<Uint8>(std::min(v + add[c], 255u));
    ForEachPiece(area, skip, [&](const SDL_Rect& piece) {
        for (int y = piece.y; y < piece.y + piece.h; ++y) {
            Uint8* p = Row(surface, y) + 4 * piece.x;
            for (Uint8* end = p + 4 * piece.w; p < end; p += 4) {
                p[ch.r] = lut[0][p[ch.r]];
                p[ch.g] = lut[1][p[ch.g]];
                p[ch.b] = lut[2][p[ch.b]];
            }
        }
    });
}

void SdlSoftwareBlender::FillRow(Uint32* row, int count, Uint32 pixel) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
    for (; x + 4 <= count; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
#endif
    for (; x < count; ++x) row[x] = pixel;
}

void SdlSoftwareBlender::BlendRows(SDL_Surface* surface, const SDL_Rect& area, const Channels& ch, unsigned r,
                                   unsigned g, unsigned b, unsigned a) {
    // Each channel becomes (value × (255 − a)) / 255 + the premultiplied colour, with the exact division
    // (x + 1 + (x >> 8)) >> 8 (it equals x / 255 for every product of two bytes): the same values as SDL's
    // blended fill. Four pixels at a time in 16-bit lanes where SSE2 is there.
    const Uint32 inva = 255 - a;
    Uint32 colour = r << (8 * ch.r) | g << (8 * ch.g) | b << (8 * ch.b);
    Uint32 keep = 0xFFFFFFFFu;
    if (ch.hasAlpha)
        colour |= a << (8 * ch.a);
    else
        keep &= ~(0xFFu << (8 * ch.a));  // the unused byte stays zero, as SDL writes it
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i factor = _mm_set1_epi16(static_cast<short>(inva));
    const __m128i add = _mm_set1_epi32(static_cast<int>(colour)),
                  mask = _mm_set1_epi32(static_cast<int>(keep));
    auto blend = [&](__m128i half) {
        __m128i x = _mm_mullo_epi16(half, factor);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8);
    };
#endif
    constexpr Uint32 LANES = 0x00FF00FFu, ONES = 0x00010001u;
    for (int y = area.y; y < area.y + area.h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(Row(surface, y)) + area.x;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= area.w; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const __m128i low = blend(_mm_unpacklo_epi8(p, zero)), high = blend(_mm_unpackhi_epi8(p, zero));
            const __m128i out = _mm_and_si128(_mm_add_epi8(_mm_packus_epi16(low, high), add), mask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), out);
        }
#endif
        // Two channels at a time in the 16-bit lanes of a word (no lane carries into the next).
        for (; x < area.w; ++x) {
            const Uint32 p = row[x];
            Uint32 even = (p & LANES) * inva;
            Uint32 odd = ((p >> 8) & LANES) * inva;
            even = ((even + ONES + ((even >> 8) & LANES)) >> 8) & LANES;
            odd = ((odd + ONES + ((odd >> 8) & LANES)) >> 8) & LANES;
            row[x] = ((even | (odd << 8)) + colour) & keep;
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

bool SdlSoftwareBlender::IsWhite(SDL_Surface* picture) {
    if (!picture || !picture->format || picture->format->format != SDL_PIXELFORMAT_ARGB8888 ||
        picture->w <= 0 || picture->h <= 0 || SDL_MUSTLOCK(picture))
        return false;
    for (int y = 0; y < picture->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(Row(picture, y));
        for (int x = 0; x < picture->w; ++x)
            if ((row[x] >> 24) != 0 && (row[x] & 0x00FFFFFFu) != 0x00FFFFFFu) return false;
    }
    return true;
}

bool SdlSoftwareBlender::CanBlendTextsInto(const SDL_Surface* surface) {
    if (!CanDrawInto(surface)) return false;
    const Channels ch = ChannelsOf(surface->format);
    return ch.r == 2 && ch.g == 1 && ch.b == 0 && !ch.hasAlpha;
}

void SdlSoftwareBlender::BlendWhite(SDL_Surface* surface, const SDL_Rect& clip, int x, int y,
                                    const SDL_Surface* picture, Color color) {
    const SDL_Rect whole{x, y, picture->w, picture->h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&whole, &clip, &area)) return;
    const unsigned modR = ToByte(color.r), modG = ToByte(color.g), modB = ToByte(color.b),
                   modA = ToByte(color.a);
    // Per alpha value of the picture: what its pixel puts in, and what is kept of the pixel under it.
    // Tinted or faded, SDL tints and fades the source (a division each), weights the colour by the alpha
    // that leaves and adds (255 − alpha) × below / 255. Untinted and opaque it takes its plain per-pixel
    // blend instead, (255 × alpha) >> 8 plus (below × (255 − alpha)) >> 8, where a transparent pixel
    // leaves the one below and an opaque one replaces it (all four bytes).
    const bool plain = modR == 255 && modG == 255 && modB == 255 && modA == 255;
    Uint8 addR[256], addG[256], addB[256];
    Uint16 keep[256];
    for (unsigned v = 0; v < 256; ++v) {
        if (plain) {
            const unsigned add = (255 * v) >> 8;
            addR[v] = addG[v] = addB[v] = static_cast<Uint8>(add);
            keep[v] = static_cast<Uint16>(255 - v);
            continue;
        }
        const unsigned alpha = Mul255(v, modA);
        addR[v] = static_cast<Uint8>(Mul255(modR, alpha));
        addG[v] = static_cast<Uint8>(Mul255(modG, alpha));
        addB[v] = static_cast<Uint8>(Mul255(modB, alpha));
        keep[v] = static_cast<Uint16>(255 - alpha);
    }
    for (int row = area.y; row < area.y + area.h; ++row) {
        const auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) +
                                                           (row - y) * picture->pitch) -
                           x;
        auto* pixels = reinterpret_cast<Uint32*>(Row(surface, row));
        int px = area.x;
#if defined(__SSE2__)
        for (; px + 4 <= area.x + area.w; px += 4)
            BlendWhiteFour(from + px, pixels + px, modR, modG, modB, modA);
#endif
        for (; px < area.x + area.w; ++px) {
            const Uint32 v = from[px] >> 24;
            if (v == 0) continue;
            Uint32& p = pixels[px];
            if (plain && v == 255) {
                p = 0xFFFFFFFFu;
                continue;
            }
            const unsigned k = keep[v];
            const unsigned r = (p >> 16) & 0xFFu, g = (p >> 8) & 0xFFu, b = p & 0xFFu;
            const unsigned outR = plain ? addR[v] + ((r * k) >> 8) : addR[v] + Mul255(k, r);
            const unsigned outG = plain ? addG[v] + ((g * k) >> 8) : addG[v] + Mul255(k, g);
            const unsigned outB = plain ? addB[v] + ((b * k) >> 8) : addB[v] + Mul255(k, b);
            p = (p & 0xFF000000u) | outR << 16 | outG << 8 | outB;
        }
    }
}

void SdlSoftwareBlender::AddGlow(SDL_Surface* surface, const SDL_Rect& clip, const DrawRect& rect,
                                 Color color, const SDL_Rect* skip) {
    const SDL_Rect whole = Truncate(rect, false);
    if (whole.w <= 0 || whole.h <= 0) return;
    SDL_Rect area;
    if (!SDL_IntersectRect(&whole, &clip, &area)) return;
    const unsigned modR = ToByte(color.r), modG = ToByte(color.g), modB = ToByte(color.b),
                   modA = ToByte(color.a);
    if (modA == 0 || (modR | modG | modB) == 0) return;
    // What one pixel of coverage adds to each channel, per coverage value: the picture is white, so its
    // colour is the tint, its alpha the picture's times the opacity, and the colour is weighted by that
    // alpha before adding (SDL's arithmetic for an additive, tinted copy).
    Uint8 addR[256], addG[256], addB[256];
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned alpha = Mul255(v, modA);
        addR[v] = static_cast<Uint8>(alpha < 255 ? Mul255(modR, alpha) : modR);
        addG[v] = static_cast<Uint8>(alpha < 255 ? Mul255(modG, alpha) : modG);
        addB[v] = static_cast<Uint8>(alpha < 255 ? Mul255(modB, alpha) : modB);
    }
    const Channels ch = ChannelsOf(surface->format);
    const Coverage& c = GlowCoverage(whole.w, whole.h);
#if defined(__SSE2__)
    // The vector path writes the colour channels to bytes 0 to 2 in their order and leaves byte 3.
    const bool simd = ch.a == 3;
    const unsigned byByte[3] = {ch.r == 0   ? modR
                                : ch.g == 0 ? modG
                                            : modB,
                                ch.r == 1   ? modR
                                : ch.g == 1 ? modG
                                            : modB,
                                ch.r == 2   ? modR
                                : ch.g == 2 ? modG
                                            : modB};
    const __m128i zero = _mm_setzero_si128(), opacity = _mm_set1_epi16(static_cast<short>(modA));
    const __m128i tint[3] = {_mm_set1_epi16(static_cast<short>(byByte[0])),
                             _mm_set1_epi16(static_cast<short>(byByte[1])),
                             _mm_set1_epi16(static_cast<short>(byByte[2]))};
#endif
    ForEachPiece(area, skip, [&](const SDL_Rect& piece) {
        for (int y = piece.y; y < piece.y + piece.h; ++y) {
            const int cy = y - whole.y;
            const auto [spanFirst, spanLast] = c.spans[static_cast<size_t>(cy)];
            const int x0 = std::max(piece.x, whole.x + spanFirst),
                      x1 = std::min(piece.x + piece.w, whole.x + spanLast);
            if (x0 >= x1) continue;
            const Uint8* coverage =
                c.alpha.data() + static_cast<size_t>(cy) * static_cast<size_t>(c.width) - whole.x;
            Uint8* row = Row(surface, y);
            int x = x0;
#if defined(__SSE2__)
            if (simd)
                for (; x + 8 <= x1; x += 8) {
                    // Eight pixels: the tint times the coverage's alpha (SDL's two divisions, exact), placed
                    // in the channels' bytes and added with saturation; the fourth byte gets nothing.
                    const __m128i v = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + x)), zero);
                    const __m128i alpha = Div255(_mm_mullo_epi16(v, opacity));
                    const __m128i low =
                        _mm_or_si128(Div255(_mm_mullo_epi16(alpha, tint[0])),
                                     _mm_slli_epi16(Div255(_mm_mullo_epi16(alpha, tint[1])), 8));
                    const __m128i high = Div255(_mm_mullo_epi16(alpha, tint[2]));
                    auto* at = reinterpret_cast<__m128i*>(row + 4 * x);
                    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), _mm_unpacklo_epi16(low, high)));
                    _mm_storeu_si128(at + 1,
                                     _mm_adds_epu8(_mm_loadu_si128(at + 1), _mm_unpackhi_epi16(low, high)));
                }
#endif
            for (; x < x1; ++x) {
                const Uint8 v = coverage[x];
                Uint8* p = row + 4 * x;
                p[ch.r] = static_cast<Uint8>(std::min(p[ch.r] + addR[v], 255));
                p[ch.g] = static_cast<Uint8>(std::min(p[ch.g] + addG[v], 255));
                p[ch.b] = static_cast<Uint8>(std::min(p[ch.b] + addB[v], 255));
            }
        }
    });
}

void SdlSoftwareBlender::CopyOpaque(SDL_Surface* surface, const SDL_Rect& clip, int x, int y,
                                    const uint32_t* argb, int width, int height) {
    const SDL_Rect whole{x, y, width, height};
    SDL_Rect area;
    if (width <= 0 || height <= 0 || !SDL_IntersectRect(&whole, &clip, &area)) return;
    const Channels ch = ChannelsOf(surface->format);
    const Uint32 alpha = ch.hasAlpha ? 0xFFu << (8 * ch.a) : 0u;
    const bool sameOrder = ch.r == 2 && ch.g == 1 && ch.b == 0;
    for (int row = area.y; row < area.y + area.h; ++row) {
        const uint32_t* from =
            argb + static_cast<size_t>(row - y) * static_cast<size_t>(width) + (area.x - x);
        auto* to = reinterpret_cast<Uint32*>(Row(surface, row)) + area.x;
        if (sameOrder) {
            // The usual window formats (XRGB, ARGB): the picture's own bytes, the fourth one replaced.
            for (int i = 0; i < area.w; ++i) to[i] = (from[i] & 0x00FFFFFFu) | alpha;
            continue;
        }
        for (int i = 0; i < area.w; ++i) {
            const uint32_t p = from[i];
            to[i] = ((p >> 16) & 0xFFu) << (8 * ch.r) | ((p >> 8) & 0xFFu) << (8 * ch.g) |
                    (p & 0xFFu) << (8 * ch.b) | alpha;
        }
    }
}

}  // namespace engine
