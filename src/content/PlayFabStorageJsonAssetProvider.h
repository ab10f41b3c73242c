// Content catalogs: a "playfab://KEY" catalog is read from the backend's content storage; any other
// location is read as the standard catalog provider reads it (a file shipped with the application, or
// an ordinary http(s) address), with no backend call.
#pragma once

#include "content/PlayFabStorageProvider.h"

class PlayFabStorageJsonAssetProvider : public PlayFabStorageProvider {
public:
    using PlayFabStorageProvider::PlayFabStorageProvider;
    std::optional<std::string> Fetch(const std::string& location, std::string* error) override;
};
