#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"

namespace engine {
namespace {

Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_FRect ToSdl(const DrawRect& r) {
    return {r.x, r.y, r.w, r.h};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), texts_(renderer) {
    textures_.reserve(64);
    clips_.reserve(16);
    glow_ = MakeGlowTexture();
}

SdlRenderer::~SdlRenderer() {
    for (auto& [name, t] : textures_)
        if (t) SDL_DestroyTexture(t);
    if (glow_) SDL_DestroyTexture(glow_);
}

SDL_Texture* SdlRenderer::MakeGlowTexture() {
    // A soft rounded halo: full at the centre, fading to nothing at the edge, squarer than a circle so
    // that a stretched one hugs a rectangular tile.
    constexpr int SIZE = 128;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* pixels = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const float u = std::abs((static_cast<float>(x) + 0.5f) / SIZE * 2 - 1);
            const float v = std::abs((static_cast<float>(y) + 0.5f) / SIZE * 2 - 1);
            const float d = std::pow(std::pow(u, 3.0f) + std::pow(v, 3.0f), 1.0f / 3.0f);
            const float t = Clamp01(1 - d);
            const float a = t * t * (3 - 2 * t);
            pixels[y * (s->pitch / 4) + x] = SDL_MapRGBA(s->format, 255, 255, 255, Byte(a));
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    return t;
}

SDL_Texture* SdlRenderer::Texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    const std::string file = resolver_ ? resolver_(name) : name;
    SDL_Texture* t = file.empty() ? nullptr : IMG_LoadTexture(renderer_, file.c_str());
    if (!t) {
        Log::Warning("The picture '" + name + "' couldn't be loaded (" + IMG_GetError() +
                     "); it is drawn as a plain rectangle");
    } else {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    }
    textures_.emplace(name, t);
    return t;
}

void SdlRenderer::Draw(const DrawList& list) {
    texts_.NextFrame();
    const Color& c = list.clearColor;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
    SDL_RenderClear(renderer_);
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);

    for (const DrawCommand& cmd : list.commands()) {
        const SDL_FRect dst = ToSdl(cmd.rect);
        const SDL_BlendMode blend =
            cmd.blend == DrawBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        SDL_Texture* texture = nullptr;
        switch (cmd.kind) {
            case DrawKind::Text:
                DrawText(cmd);
                continue;
            case DrawKind::ClipPush:
                PushClip(cmd.rect);
                continue;
            case DrawKind::ClipPop:
                PopClip();
                continue;
            case DrawKind::Glow:
                texture = glow_;
                break;
            case DrawKind::Texture:
                texture = cmd.texture ? Texture(*cmd.texture) : nullptr;
                break;
            case DrawKind::Rect:
                break;
        }
        if (!texture) {
            SDL_SetRenderDrawBlendMode(renderer_, blend);
            SDL_SetRenderDrawColor(renderer_, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b),
                                   Byte(cmd.color.a));
            SDL_RenderFillRectF(renderer_, &dst);
            continue;
        }
        SDL_SetTextureBlendMode(texture, blend);
        SDL_SetTextureColorMod(texture, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b));
        SDL_SetTextureAlphaMod(texture, Byte(cmd.color.a));
        int tw = 0, th = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        const SDL_Rect src{static_cast<int>(std::lround(cmd.source.x * tw)),
                           static_cast<int>(std::lround(cmd.source.y * th)),
                           std::max(1, static_cast<int>(std::lround(cmd.source.w * tw))),
                           std::max(1, static_cast<int>(std::lround(cmd.source.h * th)))};
        SDL_RenderCopyF(renderer_, texture, &src, &dst);
    }
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::PushClip(const DrawRect& r) {
    // Whole pixels that cover the rectangle's inside; nested clips intersect.
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!clips_.empty()) {
        SDL_Rect both{};
        if (!SDL_IntersectRect(&rect, &clips_.back(), &both)) both = {0, 0, 0, 0};
        rect = both;
    }
    clips_.push_back(rect);
    ApplyClip();
}

void SdlRenderer::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
    ApplyClip();
}

void SdlRenderer::ApplyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // SDL treats an empty clip rectangle as "no clip": draw into a single pixel outside the screen.
    SDL_Rect r = clips_.back();
    if (r.w <= 0 || r.h <= 0) r = {-2, -2, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::DrawText(const DrawCommand& cmd) {
    if (!cmd.text || cmd.text->empty()) return;
    static const std::string defaultFont;
    const int pixels = std::max(1, static_cast<int>(std::lround(cmd.fontPixels)));
    const SdlTextCache::Rendered r = texts_.Get(*cmd.text, cmd.font ? *cmd.font : defaultFont, pixels);
    if (!r.texture) return;
    float x = cmd.rect.x;
    if (cmd.alignment == TextAlignment::Center) x += (cmd.rect.w - static_cast<float>(r.width)) / 2;
    if (cmd.alignment == TextAlignment::Right) x += cmd.rect.w - static_cast<float>(r.width);
    const float y = cmd.rect.y + (cmd.rect.h - static_cast<float>(r.height)) / 2;
    const SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(r.width),
                        static_cast<float>(r.height)};
    SDL_SetTextureColorMod(r.texture, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b));
    SDL_SetTextureAlphaMod(r.texture, Byte(cmd.color.a));
    SDL_RenderCopyF(renderer_, r.texture, nullptr, &dst);
}

float SdlRenderer::MeasureText(std::string_view text, const std::string& font, float pixels) {
    if (text.empty()) return 0;
    const int size = std::max(1, static_cast<int>(std::lround(pixels)));
    return static_cast<float>(texts_.Get(text, font, size).width);
}

}  // namespace engine
