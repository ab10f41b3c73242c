// The leading commands of the frame that did not change since the last frame (backgrounds, lanes,
// tints, rails, frames), drawn once into a texture of the screen's size and then copied opaque each
// frame instead of being blended again. Nothing needs marking: a frame whose first commands equal the
// kept ones reuses them; when they stop matching the layer is dropped and, once a long enough run of
// commands holds still for two frames, baked again. Texts end the run (they are cached on their own), and
// so do clips.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class SdlStaticLayer {
public:
    // A run is baked only when its commands cover at least this many screens, so that the copy (one
    // opaque screen) costs less than the blending it saves.
    static constexpr float MIN_BAKED_SCREENS = 0.5f;

    explicit SdlStaticLayer(SDL_Renderer* renderer);
    ~SdlStaticLayer();
    SdlStaticLayer(const SdlStaticLayer&) = delete;
    SdlStaticLayer& operator=(const SdlStaticLayer&) = delete;

    // How many leading commands of `list` to bake now (0: keep the layer as it is). Call once a frame,
    // before Matching; it remembers the list for the next frame's comparison.
    size_t Plan(const DrawList& list, int widthPixels, int heightPixels);
    // The leading commands of `list` the layer holds (0 when it holds none or other ones).
    size_t Matching(const DrawList& list, int widthPixels, int heightPixels) const;

    // Points the renderer at the layer's texture (cleared to the list's colour); false when no texture
    // can be made, in which case nothing is baked.
    bool BeginBake(const DrawList& list, int widthPixels, int heightPixels);
    // Back to the screen; the layer now holds the first `count` commands of `list`. With `keepPixels`
    // (a 32-bit pixel format), a copy of its pixels in that format is kept for CopyInto.
    void EndBake(const DrawList& list, size_t count, Uint32 keepPixels = SDL_PIXELFORMAT_UNKNOWN);
    // Copies the layer over the whole screen, replacing what was there.
    void Copy();
    // Copies the kept pixels straight into a surface of their size and format, without passing them
    // through the caches (the update that follows keeps its data there); false when none are kept.
    bool CopyInto(SDL_Surface* surface) const;
    // Forgets the layer (the renderer lost its textures, or the screen changed).
    void Invalidate();

    size_t bakedCount() const { return bakedCount_; }
    int bakes() const { return bakes_; }

private:
    // A command as compared between frames: its values, the picture by name.
    struct Key {
        DrawKind kind = DrawKind::Rect;
        DrawBlend blend = DrawBlend::Alpha;
        DrawRect rect, source;
        Color color;
        std::string texture;
        bool Equals(const DrawCommand& c) const;
        void Assign(const DrawCommand& c);
    };
    static size_t CommonPrefix(const std::vector<Key>& keys, size_t count, const DrawList& list);
    static void Store(std::vector<Key>& keys, const DrawList& list, size_t count);
    static float Screens(const DrawList& list, size_t from, size_t to, int widthPixels, int heightPixels);

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    int width_ = 0, height_ = 0;
    Color clearColor_;
    std::vector<Key> baked_;  // the first bakedCount_ hold the layer's commands
    size_t bakedCount_ = 0;
    std::vector<Key> previous_;
    size_t previousCount_ = 0;
    Color previousClear_;
    int bakes_ = 0;
    std::vector<Uint32> pixels_;  // the layer read back once per bake, in pixelsFormat_
    Uint32 pixelsFormat_ = SDL_PIXELFORMAT_UNKNOWN;
};

}  // namespace engine
