// Which commands of a frame are hidden entirely behind a later opaque rectangle, so that drawing them
// can be skipped: stacked popups hide the windows beneath the top one, a full-screen panel hides
// everything before it. Only plain rectangles at full opacity, and pictures the renderer knows to be
// opaque drawn whole at full opacity (`opaquePicture`), hide anything, and only what lies wholly inside
// one of them (with a pixel to spare where an edge falls between pixels, for rounding: a plate on whole
// pixels hides an equal plate under it, as stacked popups' plates are). A text is hidden when the pixels
// its glyphs land on (`textBounds`, from the renderer) are covered; without that answer texts are always
// drawn, since a text may reach past its box. Clips count: a rectangle covers only what shows of it
// inside its clip, and a command is hidden when what can show of it inside its own clip is covered. A
// list with commands of kinds it does not know hides nothing.
#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/DrawList.h"

namespace engine {

class SdlOcclusion {
public:
    // Rectangles smaller than this many pixels are not worth testing against.
    static constexpr int MIN_OCCLUDER_PIXELS = 64 * 64;
    static constexpr size_t MAX_OCCLUDERS = 8;
    // A covered part smaller than this is drawn anyway (splitting the drawing costs more).
    static constexpr int MIN_COVERED_PIXELS = 32 * 32;

    SdlOcclusion() {
        hidden_.reserve(1024);
        covered_.reserve(1024);
        visibleIn_.reserve(1024);
        clipStack_.reserve(16);
    }

    // Whether a texture command's picture has no transparent pixel (the renderer answers; none: no picture
    // hides anything).
    using OpaquePicture = std::function<bool(const DrawCommand&)>;
    // Where a text command's glyphs land on the screen, in pixels.
    using TextBounds = std::function<DrawRect(const DrawCommand&)>;

    // Marks the commands from `from` on that are hidden, for a screen of the given size.
    void Mark(const DrawList& list, size_t from, int widthPixels, int heightPixels,
              const OpaquePicture& opaquePicture = {}, const TextBounds& textBounds = {});
    bool hidden(size_t index) const { return index < hidden_.size() && hidden_[index] != 0; }
    // For a rectangle or glow that shows, the pixels of it the next opaque command drawn over it covers
    // (a tile over its own glow, a popup's plate over the dimming under it): drawing them can be skipped.
    // Null when there are none.
    const SDL_Rect* covered(size_t index) const {
        return index < covered_.size() && covered_[index].w > 0 ? &covered_[index] : nullptr;
    }
    size_t hiddenCount() const { return hiddenCount_; }

private:
    std::vector<uint8_t> hidden_;
    std::vector<SDL_Rect> covered_;
    std::vector<SDL_Rect> visibleIn_;  // per command: the screen within its clips
    std::vector<SDL_Rect> clipStack_;
    std::array<SDL_Rect, MAX_OCCLUDERS> occluders_{};
    size_t occluderCount_ = 0;
    size_t hiddenCount_ = 0;
};

}  // namespace engine
