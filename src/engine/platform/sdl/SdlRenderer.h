// Executes a draw list with an SDL renderer (GPU or software): plain and textured rectangles with tint
// and opacity, additive glows from a generated soft picture, and texts through the text cache.
// Pictures load once through SDL2_image (PNG), or are painted from a recipe name (SurfacePainter), and are
// kept; a picture that fails to load is logged
// once and drawn as a plain rectangle of its colour.
// The leading commands that hold still from frame to frame are kept in a static layer and copied opaque;
// with SDL's software renderer, rectangles and glows are blended straight into the window's pixels
// (SdlSoftwareBlender), which costs a fraction of SDL's own software blending; so are texts (their
// white glyphs' alpha, tinted), and opaque painted pictures drawn at their own size are copied straight
// from the painted pixels. Commands hidden behind a
// later opaque rectangle or picture are skipped (SdlOcclusion).
#pragma once

#include <SDL.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/platform/sdl/SdlOcclusion.h"
#include "engine/platform/sdl/SdlSoftwareBlender.h"
#include "engine/platform/sdl/SdlStaticLayer.h"
#include "engine/platform/sdl/SdlTextCache.h"
#include "engine/render/DrawList.h"
#include "engine/render/SurfacePainter.h"

namespace engine {

class SdlRenderer {
public:
    // Maps a sprite's texture name (asset address or file) to a file to load; identity by default.
    using PathResolver = std::function<std::string(const std::string& texture)>;

    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void SetPathResolver(PathResolver resolver) { resolver_ = std::move(resolver); }
    // Clears to the list's clear colour and draws every command in order (no present).
    void Draw(const DrawList& list);
    // The loaded picture of a texture name, or null when it cannot be loaded.
    SDL_Texture* Texture(const std::string& name);
    SdlTextCache& texts() { return texts_; }
    SDL_Renderer* renderer() const { return renderer_; }
    // Off: every command is drawn by SDL each frame (for comparing the two ways; on by default).
    void SetStaticLayerEnabled(bool enabled);
    void SetDirectBlendingEnabled(bool enabled) { directBlending_ = enabled; }
    // Drops what the renderer keeps of earlier frames (its targets were reset).
    void InvalidateLayers() { layer_.Invalidate(); }
    const SdlStaticLayer& staticLayer() const { return layer_; }
    const SdlOcclusion& occlusion() const { return occlusion_; }
    // Where a text command's glyphs land on the screen, in pixels (its alignment inside its rectangle).
    DrawRect TextBounds(const DrawCommand& cmd);
    // The width in pixels `text` is drawn at (what the interface measures carets with).
    float MeasureText(std::string_view text, const std::string& font, float pixels);

private:
    // The window's pixels when rectangles and glows can be blended into them directly, else null.
    SDL_Surface* DirectSurface(SDL_Rect& clip) const;
    void DrawRange(const DrawList& list, size_t from, size_t to, bool direct, bool skipHidden);
    void DrawWithSdl(const DrawCommand& cmd);
    void Clear(const Color& c);
    void DrawText(const DrawCommand& cmd);
    // A text command's rendered text (cached), and where it lands: its alignment inside its rectangle.
    SdlTextCache::Rendered RenderedText(const DrawCommand& cmd);
    static DrawRect PlaceText(const DrawCommand& cmd, const SdlTextCache::Rendered& r);
    void PushClip(const DrawRect& r);
    void PopClip();
    void ApplyClip();
    SDL_Texture* MakeGlowTexture();
    // A picture painted from its recipe name (SurfacePainter), or null.
    SDL_Texture* PaintedTexture(const std::string& recipe);
    // The kept pixels of an opaque painted picture that `cmd` copies unscaled and untinted (then the
    // blender copies them into the window itself, as SDL would), else null.
    const SurfaceImage* DirectPicture(const DrawCommand& cmd);

    SDL_Renderer* renderer_;
    bool software_ = false;
    bool directBlending_ = true;
    bool staticLayerEnabled_ = true;
    bool sdlPending_ = false;  // SDL holds queued drawing that must run before pixels are touched
    SdlTextCache texts_;
    SdlStaticLayer layer_;
    SdlOcclusion occlusion_;
    SdlSoftwareBlender blender_;
    SDL_Texture* glow_ = nullptr;
    std::unordered_map<std::string, SDL_Texture*> textures_;
    std::unordered_set<SDL_Texture*> opaque_;                       // pictures without any transparent pixel
    std::unordered_map<SDL_Texture*, SurfaceImage> paintedPixels_;  // of the opaque painted pictures
    PathResolver resolver_;
    std::vector<SDL_Rect> clips_;
};

}  // namespace engine
