// The window the rendering tests draw into: 1920×1080, SDL's software renderer, no vsync, no audio
// (run with SDL_VIDEODRIVER=dummy: no display is needed).
#pragma once

#include "engine/platform/sdl/SdlPlatform.h"

namespace testsupport {

inline engine::SdlPlatformOptions ScreenshotWindow() {
    engine::SdlPlatformOptions window;
    window.widthPixels = 1920;
    window.heightPixels = 1080;
    window.vsync = false;
    window.softwareRenderer = true;
    window.resizable = false;
    window.openAudio = false;
    return window;
}

}  // namespace testsupport
