// Draws the current scenes without a window: SDL's software renderer into a memory surface of a chosen
// size. Headless runs take their screenshots with it; the interface measures its texts with its fonts
// while it exists, so that what is laid out matches what is drawn.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/DrawList.h"
#include "engine/render/SceneRenderer.h"

namespace engine {

class SdlOffscreenRenderer {
public:
    SdlOffscreenRenderer() = default;
    ~SdlOffscreenRenderer();
    SdlOffscreenRenderer(const SdlOffscreenRenderer&) = delete;
    SdlOffscreenRenderer& operator=(const SdlOffscreenRenderer&) = delete;

    // False with a logged reason when the surface or the renderer cannot be made.
    bool Initialise(int widthPixels, int heightPixels);
    // Renders the current scenes and saves them as a PNG; logs where it went, or why not. With
    // RIFFLINE_TEXT_BOXES set, every drawn text is also listed beside it (FILE.texts.json) with its glyph
    // box, colour and the darkest and lightest background under it, for checking legibility.
    bool SaveScreenshot(const std::string& path);

private:
    // Writes the text boxes of the current draw list; the surface holds the frame without its texts.
    void SaveTextBoxes(const std::string& path);

    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* sdlRenderer_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    SceneRenderer sceneRenderer_;
    DrawList drawList_;
    bool ttf_ = false;
};

}  // namespace engine
