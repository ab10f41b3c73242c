#include "content/PlayFabStorageAssetBundleProvider.h"

#include "engine/catalog/Sha256.h"

std::optional<std::string> PlayFabStorageAssetBundleProvider::Fetch(const std::string& location,
                                                                    std::string* error) {
    const std::string key = KeyOf(location);
    auto url = ResolveUrl(key, error);
    if (!url) return std::nullopt;
    return Download(*url, key, error);
}

bool PlayFabStorageAssetBundleProvider::FetchToFile(const std::string& location,
                                                    const std::filesystem::path& file,
                                                    const std::string& expectedHash, std::string* error) {
    const std::string key = KeyOf(location);
    auto url = ResolveUrl(key, error);
    if (!url) return false;
    // The partial file's name comes from the key's hash: no key can name a path outside the folder.
    engine::HttpPackDownloader::Request request{*url, engine::Sha256::HexOf(key).substr(0, 32), expectedHash};
    return shared_->downloader.FetchToFile(request, file, error, &shared_->cancelled);
}
