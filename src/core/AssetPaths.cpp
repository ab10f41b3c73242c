#include "core/AssetPaths.h"
#include "RifflineBuildPaths.h"

#include <cstdlib>
#include <optional>

namespace {
std::optional<std::filesystem::path> root;
}

std::filesystem::path AssetPaths::Root() {
    if (root) return *root;
    if (const char* env = std::getenv("RIFFLINE_ASSETS_DIR"); env && *env) return env;
    return RIFFLINE_ASSETS_DIR;
}

void AssetPaths::SetRoot(std::filesystem::path newRoot) { root = std::move(newRoot); }
