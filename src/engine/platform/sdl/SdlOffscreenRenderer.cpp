#include "engine/platform/sdl/SdlOffscreenRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>

#include "engine/app/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/TextMetrics.h"

namespace engine {

SdlOffscreenRenderer::~SdlOffscreenRenderer() {
    if (renderer_) TextMetrics::SetMeasurer(nullptr);
    renderer_.reset();
    if (sdlRenderer_) SDL_DestroyRenderer(sdlRenderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (ttf_) TTF_Quit();
}

bool SdlOffscreenRenderer::Initialise(int width, int height) {
    if (TTF_Init() != 0) {
        Log::Warning(std::string("Text drawing couldn't start: ") + TTF_GetError());
    } else {
        ttf_ = true;
    }
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        Log::Error(std::string("The offscreen renderer couldn't start: ") + SDL_GetError());
        return false;
    }
    renderer_ = std::make_unique<SdlRenderer>(sdlRenderer_);
    Camera::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
    TextMetrics::SetMeasurer([this](std::string_view text, const std::string& font, float pixels) {
        return renderer_->MeasureText(text, font, pixels);
    });
    return true;
}

bool SdlOffscreenRenderer::SaveScreenshot(const std::string& path) {
    if (!renderer_) return false;
    sceneRenderer_.Build(drawList_, {static_cast<float>(surface_->w), static_cast<float>(surface_->h)});
    renderer_->Draw(drawList_);
    SDL_RenderFlush(sdlRenderer_);
    std::error_code ec;
    if (auto folder = std::filesystem::path(path).parent_path(); !folder.empty())
        std::filesystem::create_directories(folder, ec);
    const bool ok = IMG_SavePNG(surface_, path.c_str()) == 0;
    if (!ok) {
        Log::Error("The screenshot " + path + " couldn't be saved: " + IMG_GetError());
    } else {
        Log::Info("Screenshot saved to " + path);
    }
    return ok;
}

}  // namespace engine
