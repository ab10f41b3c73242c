#include "engine/platform/sdl/SdlStaticLayer.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

bool SameRect(const DrawRect& a, const DrawRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Texts (cached on their own) and clips (a state that must stay open past the layer) end a run.
bool Bakeable(const DrawCommand& c) {
    return c.kind == DrawKind::Rect || c.kind == DrawKind::Texture || c.kind == DrawKind::Glow;
}

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

}  // namespace

bool SdlStaticLayer::Key::Equals(const DrawCommand& c) const {
    if (c.kind != kind || c.blend != blend || !SameRect(c.rect, rect) || !SameRect(c.source, source) ||
        !(c.color == color))
        return false;
    const bool hasTexture = c.kind == DrawKind::Texture && c.texture;
    return hasTexture ? *c.texture == texture : texture.empty();
}

void SdlStaticLayer::Key::Assign(const DrawCommand& c) {
    kind = c.kind;
    blend = c.blend;
    rect = c.rect;
    source = c.source;
    color = c.color;
    // Assigning into the kept string reuses its storage: no allocation once names have been seen.
    if (c.kind == DrawKind::Texture && c.texture)
        texture.assign(*c.texture);
    else
        texture.clear();
}

SdlStaticLayer::SdlStaticLayer(SDL_Renderer* renderer) : renderer_(renderer) {
    baked_.reserve(256);
    previous_.reserve(1024);
}

SdlStaticLayer::~SdlStaticLayer() {
    if (texture_) SDL_DestroyTexture(texture_);
}

size_t SdlStaticLayer::CommonPrefix(const std::vector<Key>& keys, size_t count, const DrawList& list) {
    const auto& commands = list.commands();
    const size_t n = std::min(count, commands.size());
    size_t i = 0;
    while (i < n && Bakeable(commands[i]) && keys[i].Equals(commands[i])) ++i;
    return i;
}

void SdlStaticLayer::Store(std::vector<Key>& keys, const DrawList& list, size_t count) {
    // The vector never shrinks, so its strings keep their storage from frame to frame.
    const auto& commands = list.commands();
    if (keys.size() < count) keys.resize(count);
    for (size_t i = 0; i < count; ++i) keys[i].Assign(commands[i]);
}

float SdlStaticLayer::Screens(const DrawList& list, size_t from, size_t to, int widthPixels,
                              int heightPixels) {
    const float screen = static_cast<float>(widthPixels) * static_cast<float>(heightPixels);
    if (screen <= 0) return 0;
    float covered = 0;
    for (size_t i = from; i < to; ++i) {
        const DrawRect& r = list.commands()[i].rect;
        covered += std::min(std::abs(r.w * r.h), screen);
    }
    return covered / screen;
}

size_t SdlStaticLayer::Matching(const DrawList& list, int widthPixels, int heightPixels) const {
    if (bakedCount_ == 0 || !texture_ || widthPixels != width_ || heightPixels != height_ ||
        !(list.clearColor == clearColor_))
        return 0;
    return CommonPrefix(baked_, bakedCount_, list) == bakedCount_ ? bakedCount_ : 0;
}

size_t SdlStaticLayer::Plan(const DrawList& list, int widthPixels, int heightPixels) {
    // The run that held still since the last frame (compared while `previous_` still holds that frame).
    size_t still = 0;
    if (list.clearColor == previousClear_) still = CommonPrefix(previous_, previousCount_, list);
    const size_t held = Matching(list, widthPixels, heightPixels);
    // Keep the layer while it matches, unless a much longer run now holds still behind it.
    size_t bake = 0;
    if (still > held && Screens(list, held, still, widthPixels, heightPixels) >= MIN_BAKED_SCREENS)
        bake = still;
    // Remember this frame: only the leading run up to the first text or clip can ever be baked.
    size_t upToText = 0;
    while (upToText < list.size() && Bakeable(list.commands()[upToText])) ++upToText;
    Store(previous_, list, upToText);
    previousCount_ = upToText;
    previousClear_ = list.clearColor;
    return bake;
}

bool SdlStaticLayer::BeginBake(const DrawList& list, int widthPixels, int heightPixels) {
    if (!texture_ || width_ != widthPixels || height_ != heightPixels) {
        if (texture_) SDL_DestroyTexture(texture_);
        bakedCount_ = 0;
        // The window's own pixel format, so that the copy each frame converts nothing.
        Uint32 format = SDL_PIXELFORMAT_ARGB8888;
        if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
            const Uint32 windowFormat = SDL_GetWindowPixelFormat(window);
            if (SDL_BITSPERPIXEL(windowFormat) >= 24 && !SDL_ISPIXELFORMAT_INDEXED(windowFormat) &&
                SDL_BYTESPERPIXEL(windowFormat) == 4)
                format = windowFormat;
        }
        texture_ = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, widthPixels, heightPixels);
        if (!texture_)
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         widthPixels, heightPixels);
        width_ = texture_ ? widthPixels : 0;
        height_ = texture_ ? heightPixels : 0;
        if (!texture_) return false;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    if (SDL_SetRenderTarget(renderer_, texture_) != 0) return false;
    const Color& c = list.clearColor;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
    SDL_RenderClear(renderer_);
    return true;
}

void SdlStaticLayer::EndBake(const DrawList& list, size_t count, Uint32 keepPixels) {
    pixelsFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    if (keepPixels != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(keepPixels) == 4) {
        pixels_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
        if (SDL_RenderReadPixels(renderer_, nullptr, keepPixels, pixels_.data(), width_ * 4) == 0)
            pixelsFormat_ = keepPixels;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    Store(baked_, list, count);
    bakedCount_ = count;
    clearColor_ = list.clearColor;
    ++bakes_;
}

bool SdlStaticLayer::CopyInto(SDL_Surface* surface) const {
    if (!surface || pixelsFormat_ == SDL_PIXELFORMAT_UNKNOWN || surface->format->format != pixelsFormat_ ||
        surface->w != width_ || surface->h != height_)
        return false;
    for (int y = 0; y < height_; ++y) {
        const Uint32* from = pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(width_);
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        int x = 0;
#if defined(__SSE2__)
        // Streaming stores where the row is aligned for them: the screen's pixels bypass the caches.
        for (; x < width_ && (reinterpret_cast<uintptr_t>(to + x) & 15) != 0; ++x) to[x] = from[x];
        for (; x + 4 <= width_; x += 4)
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
#endif
        for (; x < width_; ++x) to[x] = from[x];
    }
#if defined(__SSE2__)
    _mm_sfence();
#endif
    return true;
}

void SdlStaticLayer::Copy() {
    if (texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

void SdlStaticLayer::Invalidate() {
    bakedCount_ = 0;
    previousCount_ = 0;
    pixelsFormat_ = SDL_PIXELFORMAT_UNKNOWN;
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    width_ = height_ = 0;
}

}  // namespace engine
