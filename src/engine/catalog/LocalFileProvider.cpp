#include "engine/catalog/LocalFileProvider.h"

#include <fstream>
#include <sstream>

namespace engine {

bool LocalFileProvider::IsContainedPath(const std::string& location) {
    if (location.empty() || location.front() == '/' || location.find('\\') != std::string::npos ||
        location.find(':') != std::string::npos || location.find('\0') != std::string::npos)
        return false;
    std::stringstream parts(location);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..") return false;
    return location.back() != '/';
}

std::optional<std::filesystem::path> LocalFileProvider::LocalFile(const std::string& location) const {
    if (folder_.empty()) return std::filesystem::path(location);
    if (!IsContainedPath(location)) return std::nullopt;
    return folder_ / location;
}

std::optional<std::string> LocalFileProvider::Fetch(const std::string& location, std::string* error) {
    const std::optional<std::filesystem::path> file = LocalFile(location);
    if (!file) {
        if (error) *error = "the location '" + location + "' reaches outside the catalog's folder";
        return std::nullopt;
    }
    const std::filesystem::path& path = *file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace engine
