#include "content/PlayFabStorageHashProvider.h"

std::optional<std::string> PlayFabStorageHashProvider::Fetch(const std::string& location, std::string* error) {
    const std::string key = KeyOf(location);
    auto url = ResolveUrl(key, error);
    if (!url) return std::nullopt;
    return Download(*url, key, error);
}
