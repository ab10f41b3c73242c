// Where the authored data of the game (assets/) is read from: $RIFFLINE_ASSETS_DIR when set, else the
// folder the build was configured with.
#pragma once

#include <filesystem>

class AssetPaths {
public:
    static std::filesystem::path Root();
    static void SetRoot(std::filesystem::path root);
};
