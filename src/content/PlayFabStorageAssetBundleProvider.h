// Content packs kept in the backend's content storage: "playfab://KEY" (or a bare key) is resolved to a
// signed address and downloaded resumably. The pack keeps its name and hash in the catalog; only the
// address it is fetched from changes, and the catalog verifies and caches the bytes as for any pack.
#pragma once

#include "content/PlayFabStorageProvider.h"

class PlayFabStorageAssetBundleProvider : public PlayFabStorageProvider {
public:
    using PlayFabStorageProvider::PlayFabStorageProvider;
    std::optional<std::string> Fetch(const std::string& location, std::string* error) override;
    // Downloads straight into the file: the bytes are hashed as they arrive and the finished partial
    // file is renamed to `file`.
    bool FetchToFile(const std::string& location, const std::filesystem::path& file,
                     const std::string& expectedHash, std::string* error) override;
};
