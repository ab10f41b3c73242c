// A picture that sprites and images draw: the name of its texture (an asset address or file) and its
// pixel size. The renderer of the desktop platform loads the texture; headless runs never do.
#pragma once

#include <memory>
#include <string>

namespace engine {

struct Sprite {
    std::string texture;       // asset address or file path of the picture
    int widthPixels = 0;
    int heightPixels = 0;
    float pixelsPerUnit = 100;  // world size = pixels / pixelsPerUnit
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace engine
