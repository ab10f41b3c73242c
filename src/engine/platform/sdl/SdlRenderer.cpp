/*
 * Draws a DrawList through an SDL_Renderer and, when that is SDL's software renderer, writes what
 * it can straight into the window surface. Draw runs a frame: it may bake the list's leading
 * commands into a layer, puts down that layer or a clear, marks hidden commands, and gives the
 * rest to DrawRange, which picks a route per command. Both routes end in the same pixels, so
 * sdlPending_ records that SDL may still hold queued work to flush before a direct write. Textures
 * are kept by name from first use, failures included, and clips_ is the clip stack for both
 * routes.
 */
#include "engine/platform/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/app/Log.h"
#include "engine/render/SurfacePainter.h"

namespace engine {
namespace {

// Rounds to nearest rather than truncating: 0.5 gives 127.5 and so 128, and 0.999 already gives
// 255.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_FRect ToSdl(const DrawRect& r) {
    return {r.x, r.y, r.w, r.h};
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer), texts_(renderer), layer_(renderer) {
    textures_.reserve(64);
    clips_.reserve(16);
    // May be null; glows are then drawn as plain rectangles by DrawWithSdl.
    glow_ = MakeGlowTexture();
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void SdlRenderer::SetStaticLayerEnabled(bool enabled) {
    // A layer kept meanwhile is still right when it is used again: it is used only while it matches.
    staticLayerEnabled_ = enabled;
}

// Has to run while the SDL_Renderer still exists: destroying the renderer frees its textures, and
// these pointers would then dangle. Names that failed to load are stored as null, hence the check.
SdlRenderer::~SdlRenderer() {
    for (auto& [name, t] : textures_)
        if (t) SDL_DestroyTexture(t);
    if (glow_) SDL_DestroyTexture(glow_);
}

SDL_Texture* SdlRenderer::MakeGlowTexture() {
    // The same halo the software blender samples, so both ways of drawing a glow look alike.
    constexpr int SIZE = SdlSoftwareBlender::GLOW_PICTURE_SIZE;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    auto* pixels = static_cast<Uint32*>(s->pixels);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // The pitch is in bytes and may include padding, so the row step is pitch / 4 pixels,
            // not SIZE. Every pixel is white and only alpha varies, which lets the colour
            // modulation at draw time give the glow any tint.
            pixels[y * (s->pitch / 4) + x] =
                SDL_MapRGBA(s->format, 255, 255, 255, SdlSoftwareBlender::GlowAlpha(x, y));
        }
    }
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_ADD);
    return t;
}

SDL_Texture* SdlRenderer::PaintedTexture(const std::string& recipe) {
    SurfaceImage image = SurfacePainter::Paint(recipe);
    if (image.pixels.empty()) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       image.width, image.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, image.pixels.data(), image.width * 4);
    // Painted surfaces are drawn large: filtered, they keep their rivets and grain when scaled.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Only opaque pictures keep their pixels in memory, for DirectPicture to copy from. The move
    // must stay last, since it empties the image that was uploaded above.
    if (image.opaque) {
        opaque_.insert(t);
        paintedPixels_.emplace(t, std::move(image));
    }
    return t;
}

// Returns the kept pixels when the command amounts to a plain copy: normal blending, no tint, full
// opacity, the whole picture, unscaled. Anything else returns null and is left to SDL. The cheap
// tests come first because Texture may load or paint the picture.
const SurfaceImage* SdlRenderer::DirectPicture(const DrawCommand& cmd) {
    if (cmd.kind != DrawKind::Texture || !cmd.texture || cmd.blend != DrawBlend::Alpha) return nullptr;
    const Color& c = cmd.color;
    // Compared after rounding to bytes, so an alpha of 0.999 still counts as full: it would be
    // drawn as 255 anyway.
    if (Byte(c.r) != 255 || Byte(c.g) != 255 || Byte(c.b) != 255 || Byte(c.a) != 255) return nullptr;
    if (cmd.source.x != 0 || cmd.source.y != 0 || cmd.source.w != 1 || cmd.source.h != 1) return nullptr;
    const auto it = paintedPixels_.find(Texture(*cmd.texture));
    if (it == paintedPixels_.end()) return nullptr;
    // SDL truncates the destination's values; a copy is unscaled when the truncated size is the picture's.
    const SurfaceImage& image = it->second;
    // For a picture 200 pixels wide, a width of 200.7 passes and 199.9 does not.
    if (static_cast<int>(cmd.rect.w) != image.width || static_cast<int>(cmd.rect.h) != image.height)
        return nullptr;
    return &image;
}

// A name is loaded or painted once. A failure is stored as null too, so it is logged once and not
// tried again every frame; callers must expect null.
SDL_Texture* SdlRenderer::Texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    if (SurfacePainter::IsRecipe(name)) {
        SDL_Texture* painted = PaintedTexture(name);
        if (!painted)
            Log::Warning("The surface '" + name + "' couldn't be painted; it is drawn as a plain rectangle");
        textures_.emplace(name, painted);
        return painted;
    }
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

// The clear is always opaque, whatever alpha the colour has. It is only queued here, so it counts
// as pending work that must land before any direct write.
void SdlRenderer::Clear(const Color& c) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), 255);
    SDL_RenderClear(renderer_);
    sdlPending_ = true;
}

// The order matters: the layer or the clear goes down first, occlusion is marked for the commands
// from start on, and only then are those commands drawn. With a list of 100 commands and a start
// of 40, the layer stands for 0 to 39 and DrawRange draws 40 to 99.
void SdlRenderer::Draw(const DrawList& list) {
    texts_.NextFrame();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    size_t start = 0;
    if (staticLayerEnabled_) {
        const size_t bake = layer_.Plan(list, width, height);
        if (bake > 0 && layer_.BeginBake(list, width, height)) {
            // Baked with SDL's own drawing: the layer is a texture, out of the blender's reach.
            // Everything of the run is baked, even what is hidden now: what hides it may go while the run
            // stays.
            DrawRange(list, 0, bake, false, false);
            // Drawing into the window itself, the layer is copied in by hand each frame: keep its pixels.
            SDL_Rect clip{};
            SDL_Surface* screen = directBlending_ ? DirectSurface(clip) : nullptr;
            layer_.EndBake(list, bake, screen ? screen->format->format : Uint32{SDL_PIXELFORMAT_UNKNOWN});
        }
        start = layer_.Matching(list, width, height);
    }
    if (start > 0) {
        SDL_Rect clip{};
        SDL_Surface* screen = directBlending_ ? DirectSurface(clip) : nullptr;
        // The direct copy is used only when nothing clips the screen; otherwise SDL copies the
        // layer and applies the clip itself.
        if (screen && clip.x == 0 && clip.y == 0 && clip.w == screen->w && clip.h == screen->h) {
            // Work still queued in SDL would otherwise run after the copy and paint over it.
            if (sdlPending_) SDL_RenderFlush(renderer_);
            sdlPending_ = false;
            if (!layer_.CopyInto(screen)) {
                layer_.Copy();
                sdlPending_ = true;
            }
        } else {
            layer_.Copy();
            sdlPending_ = true;
        }
    } else {
        Clear(list.clearColor);
    }
    // A painted surface without transparent pixels hides what lies wholly under it, as an opaque
    // rectangle does (stacked popups' plates).
    occlusion_.Mark(
        list, start, width, height,
        [this](const DrawCommand& cmd) {
            // Loaded (or painted) here if this is its first frame: it is about to be drawn anyway.
            SDL_Texture* t = cmd.texture ? Texture(*cmd.texture) : nullptr;
            return t && opaque_.count(t) > 0;
        },
        [this](const DrawCommand& cmd) { return TextBounds(cmd); });
    DrawRange(list, start, list.size(), directBlending_, true);
    // A push left without its pop must not clip the next frame.
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Gives the window's surface only when a command's coordinates are that surface's pixels: software
// renderer, no render target, scale 1, and a viewport covering the whole surface. Null sends the
// caller back to SDL. The clip receives the drawable area, which is empty when the renderer's clip
// lies off the surface.
SDL_Surface* SdlRenderer::DirectSurface(SDL_Rect& clip) const {
    if (!software_ || SDL_GetRenderTarget(renderer_) != nullptr) return nullptr;
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
    if (scaleX != 1 || scaleY != 1) return nullptr;
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    // The software renderer draws into the window's surface; blending into the same pixels keeps the order.
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!SdlSoftwareBlender::CanDrawInto(surface)) return nullptr;
    SDL_Rect viewport{};
    SDL_RenderGetViewport(renderer_, &viewport);
    if (viewport.x != 0 || viewport.y != 0 || viewport.w != surface->w || viewport.h != surface->h)
        return nullptr;
    clip = {0, 0, surface->w, surface->h};
    if (SDL_RenderIsClipEnabled(renderer_)) {
        SDL_Rect c{};
        SDL_RenderGetClipRect(renderer_, &c);
        if (!SDL_IntersectRect(&clip, &c, &clip)) clip = {0, 0, 0, 0};
    }
    return surface;
}

// Draws commands from up to but not including to, in list order. Hidden commands can be skipped
// only once occlusion_.Mark has run for this list; a bake comes before that and passes false.
void SdlRenderer::DrawRange(const DrawList& list, size_t from, size_t to, bool direct, bool skipHidden) {
    SDL_Rect clip{};
    SDL_Surface* surface = direct ? DirectSurface(clip) : nullptr;
    const bool textsDirect = surface && SdlSoftwareBlender::CanBlendTextsInto(surface);
    const auto& commands = list.commands();
    for (size_t i = from; i < to; ++i) {
        if (skipHidden && occlusion_.hidden(i)) continue;
        const DrawCommand& cmd = commands[i];
        // A glow without its texture is not counted here, so it reaches SDL's plain rectangle
        // fallback.
        const bool blended = cmd.kind == DrawKind::Rect || (cmd.kind == DrawKind::Glow && glow_);
        const SurfaceImage* picture = surface && !blended ? DirectPicture(cmd) : nullptr;
        SdlTextCache::Rendered text;
        if (textsDirect && cmd.kind == DrawKind::Text) text = RenderedText(cmd);
        if (!surface || !(blended || picture || text.white)) {
            DrawWithSdl(cmd);
            // The blender follows the clip too: the screen within the innermost pushed rectangle.
            if (surface && (cmd.kind == DrawKind::ClipPush || cmd.kind == DrawKind::ClipPop)) {
                // DrawWithSdl has already updated clips_, so its top is the new clip. On an 800 by
                // 600 surface, a clip at x 700 that is 200 wide leaves 100 columns. After the last
                // pop the whole surface is open again.
                clip = {0, 0, surface->w, surface->h};
                if (!clips_.empty() && !SDL_IntersectRect(&clip, &clips_.back(), &clip)) clip = {0, 0, 0, 0};
            }
            continue;
        }
        if (sdlPending_) {
            // What SDL queued lies under this command: let it land first.
            SDL_RenderFlush(renderer_);
            sdlPending_ = false;
        }
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        if (text.white) {
            // PlaceText returns whole numbers, so the casts below lose nothing and the text lands
            // where SDL would put it.
            const DrawRect at = PlaceText(cmd, text);
            SdlSoftwareBlender::BlendWhite(surface, clip, static_cast<int>(at.x), static_cast<int>(at.y),
                                           text.white, cmd.color);
        } else if (picture)
            SdlSoftwareBlender::CopyOpaque(surface, clip, static_cast<int>(cmd.rect.x),
                                           static_cast<int>(cmd.rect.y), picture->pixels.data(),
                                           picture->width, picture->height);
        else if (cmd.kind == DrawKind::Rect)
            blender_.FillRect(surface, clip, cmd.rect, cmd.color, cmd.blend,
                              skipHidden ? occlusion_.covered(i) : nullptr);
        else if (cmd.blend == DrawBlend::Additive)
            blender_.AddGlow(surface, clip, cmd.rect, cmd.color,
                             skipHidden ? occlusion_.covered(i) : nullptr);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        // The blender is asked only for additive glows; others go through SDL, after the surface
        // is unlocked, and become pending work again.
        if (cmd.kind == DrawKind::Glow && cmd.blend != DrawBlend::Additive) DrawWithSdl(cmd);
    }
}

void SdlRenderer::PushClip(const DrawRect& r) {
    // Whole pixels that cover the rectangle's inside; nested clips intersect.
    const int x0 = static_cast<int>(std::floor(r.x)), y0 = static_cast<int>(std::floor(r.y));
    // An x of 10.4 with a width of 5.2 ends at 15.6, so the clip runs from 10 to 16 and is 6
    // pixels wide. A negative size becomes 0 below.
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)), y1 = static_cast<int>(std::ceil(r.y + r.h));
    SDL_Rect rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!clips_.empty()) {
        SDL_Rect both{};
        // A clip that misses its parent becomes empty, and so does everything nested in it. It is
        // still pushed, so each pop removes its own entry.
        if (!SDL_IntersectRect(&rect, &clips_.back(), &both)) both = {0, 0, 0, 0};
        rect = both;
    }
    clips_.push_back(rect);
    ApplyClip();
}

void SdlRenderer::PopClip() {
    // A pop without a push is ignored.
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

void SdlRenderer::DrawWithSdl(const DrawCommand& cmd) {
    // Set for clip commands as well, which at worst costs one needless flush.
    sdlPending_ = true;
    const SDL_FRect dst = ToSdl(cmd.rect);
    const SDL_BlendMode blend = cmd.blend == DrawBlend::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_Texture* texture = nullptr;
    switch (cmd.kind) {
        case DrawKind::Text:
            DrawText(cmd);
            return;
        case DrawKind::ClipPush:
            PushClip(cmd.rect);
            return;
        case DrawKind::ClipPop:
            PopClip();
            return;
        case DrawKind::Glow:
            texture = glow_;
            break;
        case DrawKind::Texture:
            texture = cmd.texture ? Texture(*cmd.texture) : nullptr;
            break;
        case DrawKind::Rect:
            break;
    }
    // Rectangles come here by design; pictures that failed to load and glows without a texture
    // fall back to it, filled with the command's colour.
    if (!texture) {
        SDL_SetRenderDrawBlendMode(renderer_, blend);
        SDL_SetRenderDrawColor(renderer_, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b),
                               Byte(cmd.color.a));
        SDL_RenderFillRectF(renderer_, &dst);
        return;
    }
    // An opaque picture drawn at full opacity covers what is below: copying it is far cheaper than blending.
    const bool covers = blend == SDL_BLENDMODE_BLEND && cmd.color.a >= 1 && opaque_.count(texture) > 0;
    // Textures are shared between commands, so blend mode, tint and alpha are set on every draw;
    // otherwise the previous command's values would carry over.
    SDL_SetTextureBlendMode(texture, covers ? SDL_BLENDMODE_NONE : blend);
    SDL_SetTextureColorMod(texture, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b));
    SDL_SetTextureAlphaMod(texture, Byte(cmd.color.a));
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // The source is given in fractions of the texture: x 0.25 of a texture 128 wide starts at
    // pixel 32. The size is at least 1, so a very thin slice still has a pixel to sample.
    const SDL_Rect src{static_cast<int>(std::lround(cmd.source.x * tw)),
                       static_cast<int>(std::lround(cmd.source.y * th)),
                       std::max(1, static_cast<int>(std::lround(cmd.source.w * tw))),
                       std::max(1, static_cast<int>(std::lround(cmd.source.h * th)))};
    SDL_RenderCopyF(renderer_, texture, &src, &dst);
}

// Returns an empty result for missing or empty text, which callers detect by its null texture or
// surface. The size is rounded to whole pixels, at least 1.
SdlTextCache::Rendered SdlRenderer::RenderedText(const DrawCommand& cmd) {
    if (!cmd.text || cmd.text->empty()) return {};
    static const std::string defaultFont;
    const int pixels = std::max(1, static_cast<int>(std::lround(cmd.fontPixels)));
    return texts_.Get(*cmd.text, cmd.font ? *cmd.font : defaultFont, pixels);
}

// Text is always centred vertically; alignment affects x only. Centring 81 pixels in a box at 100
// that is 200 wide gives 159.5, rounded to 160. Text wider than its box sticks out on both sides
// when centred. Rounding keeps glyph pixels on screen pixels, so they are not blurred.
DrawRect SdlRenderer::PlaceText(const DrawCommand& cmd, const SdlTextCache::Rendered& r) {
    float x = cmd.rect.x;
    if (cmd.alignment == TextAlignment::Center) x += (cmd.rect.w - static_cast<float>(r.width)) / 2;
    if (cmd.alignment == TextAlignment::Right) x += cmd.rect.w - static_cast<float>(r.width);
    const float y = cmd.rect.y + (cmd.rect.h - static_cast<float>(r.height)) / 2;
    return {std::round(x), std::round(y), static_cast<float>(r.width), static_cast<float>(r.height)};
}

void SdlRenderer::DrawText(const DrawCommand& cmd) {
    const SdlTextCache::Rendered r = RenderedText(cmd);
    if (!r.texture) return;
    const DrawRect at = PlaceText(cmd, r);
    const SDL_FRect dst{at.x, at.y, at.w, at.h};
    SDL_SetTextureColorMod(r.texture, Byte(cmd.color.r), Byte(cmd.color.g), Byte(cmd.color.b));
    SDL_SetTextureAlphaMod(r.texture, Byte(cmd.color.a));
    SDL_RenderCopyF(renderer_, r.texture, nullptr, &dst);
}

// Tells the occlusion pass where the text really lands, which can be outside the command's
// rectangle. It shares PlaceText with the drawing so the two cannot disagree.
DrawRect SdlRenderer::TextBounds(const DrawCommand& cmd) {
    if (!cmd.text || cmd.text->empty()) return {cmd.rect.x, cmd.rect.y, 0, 0};
    return PlaceText(cmd, RenderedText(cmd));
}

float SdlRenderer::MeasureText(std::string_view text, const std::string& font, float pixels) {
    if (text.empty()) return 0;
    // The same rounding as in RenderedText, so the measured width is that of the drawn text: 13.6
    // is measured and drawn at 14.
    const int size = std::max(1, static_cast<int>(std::lround(pixels)));
    return static_cast<float>(texts_.Get(text, font, size).width);
}

}  // namespace engine
