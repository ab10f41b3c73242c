#include "engine/render/SurfacePainter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace engine {
namespace {

struct Rgb {
    float r = 0, g = 0, b = 0;
};

Rgb operator*(Rgb c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}
Rgb operator+(Rgb a, Rgb b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
Rgb Mix(Rgb a, Rgb b, float t) {
    return a * (1 - t) + b * t;
}

using Params = std::map<std::string, std::string, std::less<>>;

Params ParseParams(std::string_view query) {
    Params params;
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos)
            params.emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return params;
}

int IntOf(const Params& p, std::string_view key, int fallback) {
    auto it = p.find(key);
    if (it == p.end()) return fallback;
    int v = fallback;
    const auto [ptr, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    return ec == std::errc() ? v : fallback;
}

float FloatOf(const Params& p, std::string_view key, float fallback) {
    auto it = p.find(key);
    if (it == p.end()) return fallback;
    try {
        return std::stof(it->second);
    } catch (const std::exception&) {
        return fallback;
    }
}

Rgb ColourOf(const Params& p, std::string_view key, Rgb fallback) {
    auto it = p.find(key);
    if (it == p.end() || it->second.size() != 6) return fallback;
    unsigned v = 0;
    const auto [ptr, ec] = std::from_chars(it->second.data(), it->second.data() + 6, v, 16);
    if (ec != std::errc()) return fallback;
    return {static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
            static_cast<float>(v & 0xFF) / 255.0f};
}

std::string StringOf(const Params& p, std::string_view key, std::string fallback) {
    auto it = p.find(key);
    return it == p.end() ? fallback : it->second;
}

// A well-mixed 32-bit hash of a lattice point, as a float in [0, 1).
float Hash(int x, int y, uint32_t seed) {
    uint32_t h =
        static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

float Smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Smooth value noise in [0, 1) with lattice cells of `cell` pixels (x and y may be stretched).
float ValueNoise(float x, float y, uint32_t seed) {
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float tx = Smooth(x - static_cast<float>(xi)), ty = Smooth(y - static_cast<float>(yi));
    const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    const float c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float Fbm(float x, float y, uint32_t seed, int octaves) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u);
        norm += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

// The picture being painted, in linear floats until it is packed with dithering.
struct Canvas {
    int w, h;
    std::vector<Rgb> px;
    std::vector<float> alpha;
    Canvas(int width, int height)
        : w(width), h(height), px(static_cast<size_t>(width) * height), alpha(px.size(), 1) {}
    Rgb& At(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }

    void ForEach(const std::function<void(int, int, Rgb&)>& f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f(x, y, At(x, y));
    }

    // Packs to 8 bits with a triangular dither of one level, which hides the steps of slow gradients.
    SurfaceImage Pack(uint32_t seed) const {
        SurfaceImage image;
        image.width = w;
        image.height = h;
        image.pixels.resize(px.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                const float dither = Hash(x, y, seed ^ 0x9e37u) + Hash(x, y, seed ^ 0x7f4au) - 1.0f;
                auto byte = [&](float v) {
                    return static_cast<uint32_t>(std::clamp(std::lround(v * 255.0f + dither), 0L, 255L));
                };
                const uint32_t a =
                    static_cast<uint32_t>(std::clamp(std::lround(alpha[i] * 255.0f), 0L, 255L));
                if (a < 255) image.opaque = false;
                image.pixels[i] = a << 24 | byte(px[i].r) << 16 | byte(px[i].g) << 8 | byte(px[i].b);
            }
        }
        return image;
    }
};

// A raised bevel `width` pixels wide around the rectangle: lit from the top left.
void Bevel(Canvas& c, int x0, int y0, int x1, int y1, int width, float strength) {
    for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) {
            const int dl = x - x0, dr = x1 - 1 - x, dt = y - y0, db = y1 - 1 - y;
            const int d = std::min({dl, dr, dt, db});
            if (d >= width) continue;
            const bool lit = (dt == d || dl == d) && !(db == d || dr == d);
            const float k =
                1 + (lit ? strength : -strength) * (1 - static_cast<float>(d) / static_cast<float>(width));
            c.At(x, y) = c.At(x, y) * k;
        }
    }
}

// A domed rivet of radius `r` centred at (cx, cy), with its shadow below right.
void Rivet(Canvas& c, float cx, float cy, float r, Rgb metal) {
    const int x0 = static_cast<int>(cx - r * 1.6f), x1 = static_cast<int>(cx + r * 1.6f) + 1;
    const int y0 = static_cast<int>(cy - r * 1.6f), y1 = static_cast<int>(cy + r * 1.6f) + 1;
    for (int y = std::max(0, y0); y < std::min(c.h, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(c.w, x1); ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy) / r;
            if (d <= 1) {
                // The dome's light falls from the top left.
                const float light = std::clamp(0.75f - 0.55f * (dx + dy) / (r * 1.4142f), 0.2f, 1.3f);
                const float edge = std::clamp((1 - d) * r, 0.0f, 1.0f);
                c.At(x, y) = Mix(c.At(x, y), metal * light, edge);
            } else {
                const float sx = dx - r * 0.35f, sy = dy - r * 0.35f;
                const float ds = std::sqrt(sx * sx + sy * sy) / r;
                if (ds < 1.25f)
                    c.At(x, y) = c.At(x, y) * (0.7f + 0.3f * std::clamp((ds - 0.9f) / 0.35f, 0.0f, 1.0f));
            }
        }
    }
}

// The worn iron the plates are made of: `base` mottled by low noise and a fine grain.
void Iron(Canvas& c, Rgb base, uint32_t seed, float mottle) {
    c.ForEach([&](int x, int y, Rgb& p) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float n = Fbm(fx / 170.0f, fy / 170.0f, seed, 3);
        const float grain = Hash(x, y, seed + 17) - 0.5f;
        p = base * (1 + mottle * (n - 0.5f) * 2 + 0.05f * grain);
    });
}

void Vignette(Canvas& c, float strength) {
    const float cx = static_cast<float>(c.w) / 2, cy = static_cast<float>(c.h) / 2;
    c.ForEach([&](int x, int y, Rgb& p) {
        const float dx = (static_cast<float>(x) - cx) / cx, dy = (static_cast<float>(y) - cy) / cy;
        p = p * (1 - strength * std::clamp((dx * dx + dy * dy) * 0.5f, 0.0f, 1.0f));
    });
}

SurfaceImage PaintIron(const Params& p, int w, int h, uint32_t seed) {
    Canvas c(w, h);
    const Rgb base = ColourOf(p, "base", {0.12f, 0.112f, 0.13f});
    const Rgb seam = ColourOf(p, "seam", {1.0f, 0.42f, 0.1f});
    const bool seamLeft = StringOf(p, "seamSide", "right") == "left";
    Iron(c, base, seed, 0.22f);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    const int border = std::max(4, w / 40);
    Bevel(c, 0, 0, w, h, border, 0.45f);
    // Two raised straps across the door with a row of rivets each.
    const Rgb rivet = base * 3.2f;
    for (float fy : {0.14f, 0.86f}) {
        const int y0 = static_cast<int>(fh * fy - fh * 0.035f), y1 = static_cast<int>(fh * fy + fh * 0.035f);
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = 0; x < w; ++x) c.At(x, y) = c.At(x, y) * 1.35f;
        Bevel(c, 0, y0, w, y1, 5, 0.5f);
        const float step = std::max(40.0f, fw / 12.0f);
        for (float x = step / 2; x < fw; x += step) Rivet(c, x, fh * fy, std::max(4.0f, fh * 0.011f), rivet);
    }
    // A recessed plate for the name, near the seam.
    const int plateW = static_cast<int>(fw * 0.36f), plateH = static_cast<int>(fh * 0.42f);
    const int plateX = seamLeft ? static_cast<int>(fw * 0.2f) - plateW / 2 + border
                                : w - static_cast<int>(fw * 0.2f) - plateW / 2 - border;
    const int plateY = h / 2 - plateH / 2;
    for (int y = plateY; y < plateY + plateH; ++y)
        for (int x = std::max(0, plateX); x < std::min(w, plateX + plateW); ++x)
            c.At(x, y) = c.At(x, y) * 0.72f;
    Bevel(c, plateX, plateY, plateX + plateW, plateY + plateH, 6, -0.5f);
    for (int cy : {plateY + 18, plateY + plateH - 18})
        for (int cx : {plateX + 18, plateX + plateW - 18})
            Rivet(c, static_cast<float>(cx), static_cast<float>(cy), 7, rivet);
    // Rivets down the outer edge.
    const float outerX =
        seamLeft ? fw - static_cast<float>(border) * 2.2f : static_cast<float>(border) * 2.2f;
    for (float y = fh * 0.25f; y < fh * 0.8f; y += fh / 9) Rivet(c, outerX, y, 6, rivet);
    // The seam: the glow of a forge behind the doors, strongest at the meeting edge.
    c.ForEach([&](int x, int, Rgb& px) {
        const float d = seamLeft ? static_cast<float>(x) : fw - 1 - static_cast<float>(x);
        const float glow = 0.9f * std::exp(-d / 9.0f) + 0.25f * std::exp(-d / 45.0f);
        px = px + seam * glow;
    });
    return c.Pack(seed);
}

SurfaceImage PaintPlate(const Params& p, int w, int h, uint32_t seed, const std::string& pattern) {
    Canvas c(w, h);
    const Rgb base = ColourOf(p, "base", {0.075f, 0.065f, 0.085f});
    const Rgb edge = ColourOf(p, "edge", {0.33f, 0.31f, 0.35f});
    const Rgb accent = ColourOf(p, "accent", {0.82f, 0.11f, 0.08f});
    const int border = std::clamp(IntOf(p, "border", 6), 1, std::max(1, std::min(w, h) / 4));
    const bool rivets = IntOf(p, "rivets", 1) != 0;
    Iron(c, base, seed, 0.2f);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    if (!pattern.empty()) {
        c.ForEach([&](int x, int y, Rgb& px) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float t = 0;
            if (pattern == "brushed") {
                t = 0.5f * std::pow(Fbm(fx / 260.0f, fy / 1.6f, seed + 5, 2), 3.0f);
            } else if (pattern == "scratched") {
                const float a = Fbm((fx + fy * 0.8f) / 3.0f, (fy - fx * 0.4f) / 90.0f, seed + 9, 2);
                t = a > 0.7f ? (a - 0.7f) * 2.5f : 0;
            } else if (pattern == "grid") {
                const bool line = (x % 28) < 2 || (y % 28) < 2;
                t = line ? 0.22f : 0;
            } else if (pattern == "veins") {
                const float n = Fbm(fx / 90.0f, fy / 90.0f, seed + 3, 4);
                t = std::clamp(1 - std::abs(n - 0.5f) * 28.0f, 0.0f, 1.0f) * 0.6f;
            } else if (pattern == "frost") {
                const float n = Fbm(fx / 40.0f, fy / 40.0f, seed + 11, 3);
                t = std::clamp(1 - std::abs(n - 0.5f) * 14.0f, 0.0f, 1.0f) * 0.35f + 0.12f * (1 - fy / fh);
            } else if (pattern == "hammered") {
                const float n1 = Fbm(fx / 22.0f, fy / 22.0f, seed + 13, 2);
                const float n2 = Fbm((fx + 2) / 22.0f, (fy + 2) / 22.0f, seed + 13, 2);
                px = px * (1 + (n1 - n2) * 6.0f);
                t = 0.05f;
            } else if (pattern == "embers") {
                const float spark = Hash(x / 6, y / 6, seed + 21);
                t = spark > 0.985f ? 0.8f : 0;
                t += 0.35f * std::pow(fy / fh, 3.0f);
            }
            px = px + accent * (t * 0.45f);
        });
        // The world's colour rising from the bottom of the card.
        c.ForEach([&](int, int y, Rgb& px) {
            px = px + accent * (0.16f * std::pow(static_cast<float>(y) / fh, 2.5f));
        });
    }
    // Lit from above like the stage: the plate is lighter at its top.
    c.ForEach([&](int, int y, Rgb& px) { px = px * (1.15f - 0.3f * static_cast<float>(y) / fh); });
    Vignette(c, 0.35f);
    // The frame: an iron border with a bevel and a thin accent line inside it.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int d = std::min({x, y, w - 1 - x, h - 1 - y});
            if (d < border)
                c.At(x, y) = edge * (0.9f + 0.2f * Hash(x, y, seed + 31));
            else if (d < border + 2)
                c.At(x, y) = accent;
            else if (d < border + 5)
                c.At(x, y) = c.At(x, y) * 0.6f;
        }
    }
    Bevel(c, 0, 0, w, h, border, 0.5f);
    if (rivets && border >= 4) {
        const float r = std::max(3.0f, static_cast<float>(border) * 0.55f);
        const float in = static_cast<float>(border) / 2;
        const Rgb metal = edge * 1.5f;
        for (float cy : {in, fh - in})
            for (float cx : {in, fw - in}) Rivet(c, cx, cy, r, metal);
        if (fw > 500)
            for (float x = 96; x < fw - 64; x += 96) {
                Rivet(c, x, in, r * 0.8f, metal);
                Rivet(c, x, fh - in, r * 0.8f, metal);
            }
    }
    return c.Pack(seed);
}

SurfaceImage PaintButton(const Params& p, int w, int h, uint32_t seed) {
    Canvas c(w, h);
    const Rgb base = ColourOf(p, "base", {0.86f, 0.86f, 0.86f});
    const float fh = static_cast<float>(h);
    c.ForEach([&](int x, int y, Rgb& px) {
        // A forged face: lighter at the top, a slow sheen and a fine grain.
        const float sheen = 1.08f - 0.2f * static_cast<float>(y) / fh;
        px = base * (sheen + 0.04f * (Hash(x, y, seed) - 0.5f));
    });
    Bevel(c, 0, 0, w, h, std::max(2, h / 14), 0.35f);
    return c.Pack(seed);
}

SurfaceImage PaintGradient(const Params& p, int w, int h, uint32_t seed) {
    Canvas c(w, h);
    const Rgb top = ColourOf(p, "top", {0.02f, 0.016f, 0.024f});
    const Rgb bottom = ColourOf(p, "bottom", {0.06f, 0.03f, 0.04f});
    const Rgb glow = ColourOf(p, "glow", {0.3f, 0.04f, 0.03f});
    const float smoke = FloatOf(p, "smoke", 0);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    c.ForEach([&](int x, int y, Rgb& px) {
        const float t = static_cast<float>(y) / std::max(1.0f, fh - 1);
        px = Mix(top, bottom, t);
        // The forge's light below the stage, wider in the middle.
        const float dx = (static_cast<float>(x) - fw / 2) / fw;
        px = px + glow * (std::pow(t, 3.0f) * (1 - 0.8f * dx * dx * 4));
        if (smoke > 0) {
            const float n = Fbm(static_cast<float>(x) / 420.0f, static_cast<float>(y) / 260.0f, seed, 4);
            px = px + Rgb{0.5f, 0.47f, 0.5f} * (smoke * std::max(0.0f, n - 0.45f) * (0.4f + t));
        }
    });
    return c.Pack(seed);
}

}  // namespace

std::string SurfacePainter::Hex(Color colour) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    for (float v : {colour.r, colour.g, colour.b}) {
        const int b = static_cast<int>(std::lround(Clamp01(v) * 255.0f));
        out += DIGITS[b >> 4];
        out += DIGITS[b & 15];
    }
    return out;
}

std::string SurfacePainter::Recipe(std::string_view kind, const std::map<std::string, std::string>& params) {
    std::string recipe(PREFIX);
    recipe += kind;
    char separator = '?';
    for (const auto& [key, value] : params) {
        recipe += separator;
        recipe += key + "=" + value;
        separator = '&';
    }
    return recipe;
}

SurfaceImage SurfacePainter::Paint(std::string_view recipe) {
    if (!IsRecipe(recipe)) return {};
    recipe.remove_prefix(PREFIX.size());
    const size_t q = recipe.find('?');
    const std::string_view kind = recipe.substr(0, q);
    const Params p = ParseParams(q == std::string_view::npos ? std::string_view{} : recipe.substr(q + 1));
    const int w = IntOf(p, "w", 0), h = IntOf(p, "h", 0);
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return {};
    const uint32_t seed = static_cast<uint32_t>(IntOf(p, "seed", 1));
    if (kind == "iron") return PaintIron(p, w, h, seed);
    if (kind == "plate") return PaintPlate(p, w, h, seed, "");
    if (kind == "card") return PaintPlate(p, w, h, seed, StringOf(p, "pattern", "brushed"));
    if (kind == "button") return PaintButton(p, w, h, seed);
    if (kind == "gradient") return PaintGradient(p, w, h, seed);
    return {};
}

}  // namespace engine
