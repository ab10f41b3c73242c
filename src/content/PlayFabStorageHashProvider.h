// The catalog's hash text kept in the backend's content storage ("playfab://catalog.hash").
#pragma once

#include "content/PlayFabStorageProvider.h"

class PlayFabStorageHashProvider : public PlayFabStorageProvider {
public:
    using PlayFabStorageProvider::PlayFabStorageProvider;
    std::optional<std::string> Fetch(const std::string& location, std::string* error) override;
};
