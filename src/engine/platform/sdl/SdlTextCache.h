// Rendered texts, kept as textures so a label that does not change costs one copy per frame. A text is
// rendered once in white per (text, font, pixel size) and tinted when drawn, so a colour or fade tween
// reuses it; the default capacity holds the labels of a 500-row list with room to spare, so scrolling
// one renders nothing again. Characters the chosen font lacks are drawn with the next font of its chain
// (Japanese in VL PGothic). Textures unused for a while are evicted once the cache holds more than its
// capacity.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/platform/sdl/SdlFontSet.h"

namespace engine {

class SdlTextCache {
public:
    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // pixels
        // With SDL's software renderer, the rendered pixels (white, SdlSoftwareBlender::IsWhite), kept for
        // blending the text into the window's own pixels; null otherwise. Valid until the cache renders
        // another text.
        const SDL_Surface* white = nullptr;
    };

    explicit SdlTextCache(SDL_Renderer* renderer, size_t capacity = 1024);
    ~SdlTextCache();
    SdlTextCache(const SdlTextCache&) = delete;
    SdlTextCache& operator=(const SdlTextCache&) = delete;

    // The texture of `text` (UTF-8) in `font` at `pixels`; a null texture when nothing can be drawn.
    Rendered Get(std::string_view text, const std::string& font, int pixels);
    // Marks the start of a frame (entries used in the current frame are never evicted).
    void NextFrame() { ++frame_; }
    size_t size() const { return entries_.size(); }
    size_t capacity() const { return capacity_; }
    // Renders without caching (measuring, tests): a surface the caller frees, or null.
    SDL_Surface* RenderSurface(std::string_view text, const std::string& font, int pixels);
    SdlFontSet& fonts() { return fonts_; }

private:
    struct Entry {
        std::string text;
        std::string font;
        int pixels = 0;
        Rendered rendered;
        SDL_Surface* white = nullptr;  // owned: the surface the texture was made from
        uint64_t lastUsed = 0;
    };
    void EvictOld();
    static void Release(Entry& e);
    SDL_Renderer* renderer_;
    bool keepPixels_ = false;  // SDL's software renderer: texts are blended by hand
    size_t capacity_;
    SdlFontSet fonts_;
    std::unordered_map<uint64_t, Entry> entries_;
    uint64_t frame_ = 0;
};

}  // namespace engine
