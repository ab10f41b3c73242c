#include "Painter.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace content {

std::string EncodePng(int width, int height, int channels, const unsigned char* pixels) {
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data), size);
        },
        &out, width, height, channels, pixels, width * channels);
    return out;
}

namespace {

constexpr float PI = 3.14159265f;

struct Image {
    int width, height;
    std::vector<float> rgb;
    Image(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
    float* At(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    void Blend(int x, int y, const Rgb& c, float a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
        float* p = At(x, y);
        a = std::min(a, 1.0f);
        for (int i = 0; i < 3; ++i) p[i] = p[i] * (1 - a) + c[i] * a;
    }
    std::string Png(bool alpha = false, const std::vector<float>* coverage = nullptr) const {
        const int channels = alpha ? 4 : 3;
        std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * channels);
        for (int i = 0; i < width * height; ++i) {
            for (int c = 0; c < 3; ++c)
                bytes[i * channels + c] =
                    static_cast<unsigned char>(std::clamp(rgb[i * 3 + c], 0.0f, 1.0f) * 255 + 0.5f);
            if (alpha)
                bytes[i * 4 + 3] =
                    static_cast<unsigned char>(std::clamp((*coverage)[i], 0.0f, 1.0f) * 255 + 0.5f);
        }
        return EncodePng(width, height, channels, bytes.data());
    }
};

struct Random {
    uint32_t state;
    explicit Random(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float Unit() { return (Next() & 0xFFFFFF) / float(0x1000000); }
    float Range(float a, float b) { return a + (b - a) * Unit(); }
};

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Value noise on a lattice, smoothed: the mist and grain behind every picture.
float Noise(uint32_t seed, float x, float y) {
    auto hash = [seed](int ix, int iy) {
        uint32_t h =
            seed ^ (static_cast<uint32_t>(ix) * 374761393u) ^ (static_cast<uint32_t>(iy) * 668265263u);
        h = (h ^ (h >> 13)) * 1274126177u;
        return (h & 0xFFFF) / 65535.0f;
    };
    int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - ix, fy = y - iy;
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float Fractal(uint32_t seed, float x, float y) {
    float sum = 0, amp = 0.5f;
    for (int o = 0; o < 4; ++o, x *= 2, y *= 2, amp *= 0.5f) sum += amp * Noise(seed + o, x, y);
    return sum;
}

// Signed distance-like test for a regular polygon: <= 1 inside.
float PolygonRadius(float dx, float dy, int sides, float rotation) {
    float angle = std::atan2(dy, dx) - rotation;
    float sector = 2 * PI / sides;
    float a = std::fmod(angle + 100 * sector, sector) - sector / 2;
    return std::sqrt(dx * dx + dy * dy) * std::cos(a) / std::cos(sector / 2);
}

void Backdrop(Image& img, const Palette& p, uint32_t seed, float scale) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            float u = static_cast<float>(x) / img.width, v = static_cast<float>(y) / img.height;
            float n = Fractal(seed, u * scale, v * scale * img.height / img.width * 1.0f + 0.0f);
            Rgb c = Mix(p.dark, p.main, std::clamp(n * 1.3f - 0.25f + (1 - v) * 0.25f, 0.0f, 1.0f));
            float* px = img.At(x, y);
            for (int i = 0; i < 3; ++i) px[i] = c[i];
        }
    }
}

}  // namespace

uint32_t SeedOf(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

std::string PaintArtwork(const Palette& p, uint32_t seed, int size) {
    Image img(size, size);
    Random rng(seed);
    Backdrop(img, p, seed, 4);
    const float cx = size * rng.Range(0.35f, 0.65f), cy = size * rng.Range(0.35f, 0.6f);
    // A glowing sigil: the world's polygon, rotated per track, ringed and struck through by light.
    const float radius = size * rng.Range(0.22f, 0.32f), rotation = rng.Range(0, 2 * PI);
    const int rays = 3 + static_cast<int>(rng.Next() % 6);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float dx = (x - cx) / radius, dy = (y - cy) / radius;
            float r = PolygonRadius(dx, dy, p.sides, rotation);
            float d = std::sqrt(dx * dx + dy * dy);
            img.Blend(x, y, p.light, std::exp(-std::pow((r - 1) * 9, 2.0f)) * 0.95f);
            img.Blend(x, y, p.main, r < 0.92f ? 0.35f : 0);
            img.Blend(x, y, p.light, std::exp(-std::pow((d - 1.45f) * 14, 2.0f)) * 0.6f);
            float angle = std::atan2(dy, dx) + rotation;
            float ray = std::pow(std::fabs(std::cos(angle * rays * 0.5f)), 60.0f);
            img.Blend(x, y, p.light, ray * std::max(0.0f, 1 - d / 3.2f) * 0.7f);
            img.Blend(x, y, Rgb{1, 1, 1}, std::exp(-d * d * 6) * 0.5f);
        }
    }
    // Sparks.
    for (int i = 0; i < 60; ++i) {
        int x = static_cast<int>(rng.Range(0, static_cast<float>(size))),
            y = static_cast<int>(rng.Range(0, static_cast<float>(size)));
        float a = rng.Range(0.3f, 0.9f);
        img.Blend(x, y, p.light, a);
        img.Blend(x + 1, y, p.light, a * 0.5f);
        img.Blend(x, y + 1, p.light, a * 0.5f);
    }
    // Vignette.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = x / float(size) - 0.5f, dy = y / float(size) - 0.5f;
            img.Blend(x, y, p.dark, std::clamp((dx * dx + dy * dy) * 2.2f - 0.1f, 0.0f, 0.85f));
        }
    return img.Png();
}

std::string PaintBackground(const Palette& p, uint32_t seed, int width, int height) {
    Image img(width, height);
    Random rng(seed);
    Backdrop(img, p, seed, 6);
    // A jagged mountain line in the lower third, lit from behind.
    std::vector<float> ridge(width);
    float level = height * 0.7f;
    for (int x = 0; x < width; ++x) {
        level += rng.Range(-3.5f, 3.5f);
        level = std::clamp(level, height * 0.55f, height * 0.85f);
        ridge[x] = level - Fractal(seed + 7, x / 40.0f, 0) * height * 0.25f;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float above = ridge[x] - y;
            if (above < 0)
                img.Blend(x, y, p.dark, 0.92f);
            else
                img.Blend(x, y, p.light, std::exp(-above / 6.0f) * 0.8f);
        }
    return img.Png();
}

std::string PaintBadge(const Palette& p, int size) {
    Image img(size, size);
    std::vector<float> coverage(static_cast<size_t>(size) * size, 0);
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (x + 0.5f - c) / (c * 0.92f), dy = (y + 0.5f - c) / (c * 0.92f);
            float r = PolygonRadius(dx, dy, p.sides, -PI / 2);
            float inner = PolygonRadius(dx, dy, p.sides, -PI / 2 + PI / p.sides);
            Rgb col = Mix(p.main, p.dark, std::clamp(dy * 0.5f + 0.5f, 0.0f, 1.0f));
            if (r > 0.82f) col = p.light;
            if (inner < 0.45f) col = Mix(p.light, Rgb{1, 1, 1}, 0.4f);
            float* px = img.At(x, y);
            for (int i = 0; i < 3; ++i) px[i] = col[i];
            coverage[static_cast<size_t>(y) * size + x] = std::clamp((1 - r) * size * 0.5f, 0.0f, 1.0f);
        }
    return img.Png(true, &coverage);
}

}  // namespace content
