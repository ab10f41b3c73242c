#include "engine/platform/sdl/SdlOffscreenRenderer.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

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

namespace {

// Relative luminance of an sRGB pixel (WCAG's definition).
float Luminance(const uint8_t* p) {
    auto linear = [](uint8_t v) {
        const float c = static_cast<float>(v) / 255.0f;
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
}

bool Overlaps(const DrawRect& a, const DrawRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

void SdlOffscreenRenderer::SaveTextBoxes(const std::string& path) {
    // The frame without its texts: what each text is read against.
    DrawList background;
    background.clearColor = drawList_.clearColor;
    // Motes (embers, sparks) drift over texts rather than under them: they are left out as well.
    constexpr float MOTE_PIXELS = 100;
    for (const DrawCommand& cmd : drawList_.commands()) {
        const bool mote = cmd.kind != DrawKind::ClipPush && cmd.kind != DrawKind::ClipPop &&
                          cmd.rect.w * cmd.rect.h < MOTE_PIXELS;
        if (cmd.kind != DrawKind::Text && !mote) background.Add() = cmd;
    }
    renderer_->InvalidateLayers();
    renderer_->Draw(background);
    SDL_RenderFlush(sdlRenderer_);
    renderer_->InvalidateLayers();
    const auto& commands = drawList_.commands();
    nlohmann::json boxes = nlohmann::json::array();
    const auto* pixels = static_cast<const uint8_t*>(surface_->pixels);
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& cmd = commands[i];
        if (cmd.kind != DrawKind::Text || !cmd.text || cmd.text->empty() || cmd.color.a <= 0) continue;
        const DrawRect box = renderer_->TextBounds(cmd);
        const int x0 = std::max(0, static_cast<int>(box.x)), y0 = std::max(0, static_cast<int>(box.y));
        const int x1 = std::min(surface_->w, static_cast<int>(box.x + box.w));
        const int y1 = std::min(surface_->h, static_cast<int>(box.y + box.h));
        if (x1 <= x0 || y1 <= y0) continue;
        // A text that something drawn later lies over is dimmed or hidden by it (a popup's backdrop), or
        // is the shadow of the same text drawn over it.
        bool covered = false;
        for (size_t j = i + 1; j < commands.size() && !covered; ++j) {
            const DrawCommand& later = commands[j];
            // A mote passing over (an ember) covers nothing: only a quarter of the text's box or more counts.
            const float overlapW =
                std::min(later.rect.x + later.rect.w, box.x + box.w) - std::max(later.rect.x, box.x);
            const float overlapH =
                std::min(later.rect.y + later.rect.h, box.y + box.h) - std::max(later.rect.y, box.y);
            const bool large = overlapW > 0 && overlapH > 0 && overlapW * overlapH >= 0.25f * box.w * box.h;
            const bool shape = (later.kind == DrawKind::Rect || later.kind == DrawKind::Texture) &&
                               later.blend == DrawBlend::Alpha && later.color.a > 0.05f && large;
            const bool sameText = later.kind == DrawKind::Text && later.text && *later.text == *cmd.text;
            covered = (shape || sameText) && Overlaps(later.rect, box);
        }
        std::vector<std::pair<float, const uint8_t*>> under;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p =
                    pixels + static_cast<size_t>(y) * surface_->pitch + static_cast<size_t>(x) * 4;
                under.emplace_back(Luminance(p), p);
            }
        std::sort(under.begin(), under.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        auto rgb = [](const uint8_t* p) { return nlohmann::json::array({p[0], p[1], p[2]}); };
        const uint8_t* darkest = under[under.size() / 50].second;
        const uint8_t* lightest = under[under.size() - 1 - under.size() / 50].second;
        boxes.push_back({{"text", *cmd.text},
                         {"box", {box.x, box.y, box.w, box.h}},
                         {"color", {cmd.color.r, cmd.color.g, cmd.color.b, cmd.color.a}},
                         {"fontPixels", cmd.fontPixels},
                         {"covered", covered},
                         {"backgroundDarkest", rgb(darkest)},
                         {"backgroundLightest", rgb(lightest)}});
    }
    std::filesystem::path file(path);
    file.replace_extension(".texts.json");
    std::ofstream out(file);
    out << nlohmann::json({{"width", surface_->w}, {"height", surface_->h}, {"texts", boxes}}).dump(1)
        << "\n";
}

bool SdlOffscreenRenderer::SaveScreenshot(const std::string& path) {
    if (!renderer_) return false;
    sceneRenderer_.Build(drawList_, {static_cast<float>(surface_->w), static_cast<float>(surface_->h)});
    if (const char* boxes = std::getenv("RIFFLINE_TEXT_BOXES"); boxes && *boxes) SaveTextBoxes(path);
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
