#include "content/PlayFabStorageJsonAssetProvider.h"

#include "engine/catalog/LocalFileProvider.h"
#include "engine/catalog/Sha256.h"

std::optional<std::string> PlayFabStorageJsonAssetProvider::Fetch(const std::string& location, std::string* error) {
    if (!HasScheme(location)) {
        if (location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0)
            return shared_->downloader.Fetch({location, engine::Sha256::HexOf(location).substr(0, 32), {}}, error,
                                             &shared_->cancelled);
        return engine::LocalFileProvider().Fetch(location, error);
    }
    const std::string key = KeyOf(location);
    auto url = ResolveUrl(key, error);
    if (!url) return std::nullopt;
    return Download(*url, key, error);
}
