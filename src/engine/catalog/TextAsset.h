// A text loaded as an asset (a chart, a table). Shared and never changed once loaded.
#pragma once

#include <string>

namespace engine {

struct TextAsset {
    std::string name;
    std::string text;
};

}  // namespace engine
