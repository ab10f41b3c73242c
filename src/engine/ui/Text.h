// An interface text label: any Unicode text (UTF-8), font, size in interface units, alignment.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class Text : public Graphic {
public:
    std::string text;
    std::string font;  // font name or file; empty = the default interface font
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::Center;
};

}  // namespace engine
