// The provider of locations on this machine: a catalog path given by the player or the build, and the
// pack locations a catalog lists, which are relative paths inside the catalog's own folder.
#pragma once

#include <filesystem>

#include "engine/catalog/ResourceProvider.h"

namespace engine {

class LocalFileProvider : public ResourceProvider {
public:
    // Relative locations are read from inside `folder`; an empty folder allows any path (the catalog
    // location itself, which the application chooses).
    explicit LocalFileProvider(std::filesystem::path folder = {}) : folder_(std::move(folder)) {}

    std::optional<std::string> Fetch(const std::string& location, std::string* error) override;
    bool IsRemote() const override { return false; }
    std::optional<std::filesystem::path> LocalFile(const std::string& location) const override;

    // A relative location made of plain parts: not absolute, no "..", no empty or "." part, no
    // backslash. Locations that come from a catalog must pass this before they touch the disk.
    static bool IsContainedPath(const std::string& location);

private:
    std::filesystem::path folder_;
};

}  // namespace engine
