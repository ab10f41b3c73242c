// Shared pieces of the desktop platform's tests: a runtime with an SDL platform on the dummy video driver
// and the software renderer, scene-building helpers, and reading back drawn pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace riffline::test {

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// The drawn screen, read back from the renderer.
struct Pixels {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    Rgb At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
};

inline Rgb ToRgb(engine::Color c) {
    auto b = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b)};
}

inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

inline std::string Describe(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

inline engine::SdlPlatformOptions TestWindow(int width, int height) {
    engine::SdlPlatformOptions o;
    o.widthPixels = width;
    o.heightPixels = height;
    o.vsync = false;
    o.softwareRenderer = true;
    o.resizable = false;
    o.openAudio = false;
    return o;
}

// A fresh runtime and an SDL window for each test.
class SdlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        engine::Log::SetEchoToStderr(false);
    }
    void Open(int width, int height) {
        platform = std::make_unique<engine::SdlPlatform>(TestWindow(width, height));
        ASSERT_TRUE(platform->Initialise()) << "set SDL_VIDEODRIVER=dummy to run without a display";
    }
    void TearDown() override {
        if (platform) platform->Shutdown();
    }
    Pixels Draw() {
        Pixels p;
        EXPECT_TRUE(platform->ReadPixels(p.rgba, p.width, p.height));
        return p;
    }
    void Step() { runtime.Step(1.0 / 60.0); }

    engine::GameObject* AddCamera(engine::Color background, float orthographicSize = 5) {
        auto* obj = engine::GameObject::Create("Main Camera");
        auto* cam = obj->AddComponent<engine::Camera>();
        cam->orthographicSize = orthographicSize;
        cam->backgroundColor = background;
        return obj;
    }
    engine::SpriteRenderer* AddSprite(const std::string& name, engine::Vector2 position, engine::Vector2 size,
                                      engine::Color color, int sortingOrder = 0) {
        auto* obj = engine::GameObject::Create(name);
        obj->transform().SetLocalPosition({position.x, position.y, 0});
        auto* r = obj->AddComponent<engine::SpriteRenderer>();
        r->size = size;
        r->color = color;
        r->sortingOrder = sortingOrder;
        return r;
    }
    engine::Canvas* AddCanvas(engine::CanvasScaleMode mode = engine::CanvasScaleMode::MatchHeight,
                              int order = 0) {
        auto* obj = engine::GameObject::Create("Canvas");
        obj->ReplaceTransform<engine::RectTransform>();
        auto* c = obj->AddComponent<engine::Canvas>();
        c->scaleMode = mode;
        c->sortingOrder = order;
        return c;
    }
    // An element placed by its top-left corner from its parent's top-left, in interface units.
    static engine::GameObject* AddElement(engine::GameObject* parent, const std::string& name,
                                          engine::Vector2 topLeft, engine::Vector2 size) {
        auto* obj = engine::GameObject::Create(name, parent);
        auto& rt = obj->ReplaceTransform<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 1};
        rt.pivot = {0, 1};
        rt.anchoredPosition = {topLeft.x, -topLeft.y};
        rt.sizeDelta = size;
        return obj;
    }
    static engine::Image* AddImage(engine::GameObject* parent, const std::string& name,
                                   engine::Vector2 topLeft, engine::Vector2 size, engine::Color color) {
        auto* img = AddElement(parent, name, topLeft, size)->AddComponent<engine::Image>();
        img->color = color;
        return img;
    }

    engine::Runtime runtime;
    std::unique_ptr<engine::SdlPlatform> platform;
};

}  // namespace riffline::test
