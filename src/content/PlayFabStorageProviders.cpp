#include "content/PlayFabStorageProviders.h"

#include "engine/catalog/ContentCatalog.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool IsPack(const std::string& location) {
    return !EndsWith(location, ".json") && !EndsWith(location, ".hash");
}

}  // namespace

PlayFabStorageProviders::PlayFabStorageProviders(std::shared_ptr<PlayFabStorageProvider::Shared> shared)
    : shared_(shared), packs_(shared), hashes_(shared), catalogs_(shared) {}

std::shared_ptr<PlayFabStorageProviders> PlayFabStorageProviders::Register(
    engine::ContentCatalog& catalog, engine::HttpPackDownloader::Options options) {
    // The catalog checks every pack against the hash it lists; the announced hash still keeps a resumed
    // download from joining two versions of a file.
    options.verifyAnnouncedHash = false;
    auto shared = std::make_shared<PlayFabStorageProvider::Shared>(catalog.cacheFolder() / "downloads",
                                                                   std::move(options));
    auto providers = std::make_shared<PlayFabStorageProviders>(std::move(shared));
    catalog.RegisterProvider(SCHEME, providers);
    return providers;
}

std::optional<std::string> PlayFabStorageProviders::Fetch(const std::string& location, std::string* error) {
    if (EndsWith(location, ".json")) return catalogs_.Fetch(location, error);
    if (EndsWith(location, ".hash")) return hashes_.Fetch(location, error);
    return packs_.Fetch(location, error);
}

bool PlayFabStorageProviders::FetchToFile(const std::string& location, const std::filesystem::path& file,
                                          const std::string& expectedHash, std::string* error) {
    if (IsPack(location)) return packs_.FetchToFile(location, file, expectedHash, error);
    return ResourceProvider::FetchToFile(location, file, expectedHash, error);
}

void PlayFabStorageProviders::PrepareFetches(const std::vector<std::string>& locations) {
    std::vector<std::string> keys;
    for (const std::string& location : locations)
        if (IsPack(location)) keys.push_back(PlayFabStorageProvider::KeyOf(location));
    packs_.RequestAddressesAhead(keys);
}
