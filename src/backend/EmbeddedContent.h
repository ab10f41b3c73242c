// Publishes the built content packs into the embedded title service's content storage, so that the
// game downloads them from the service like any other backend's content. Each pack goes under the key
// "packs/<file name>" (uploaded only when missing or changed), and a catalog whose pack locations are
// those "playfab://" keys is stored as "catalog.json" with its "catalog.hash".
//   EmbeddedBackend backend;  backend.Start(…);
//   auto published = EmbeddedContent::Publish(backend, EmbeddedContent::DefaultContentFolder());
//   catalog.Initialize(published->catalogLocation);   // after PlayFabStorageProviders::Register
#pragma once

#include <filesystem>
#include <string>

#include "engine/runtime/Result.h"

class EmbeddedBackend;

class EmbeddedContent {
public:
    static constexpr const char* CATALOG_KEY = "catalog.json";
    static constexpr const char* HASH_KEY = "catalog.hash";

    struct Report {
        int uploaded = 0;   // files stored this time (packs and the catalog)
        int unchanged = 0;  // files the storage already held with the same hash
        // "playfab://catalog.json": where the content catalog reads the published catalog from.
        std::string catalogLocation;
        std::string catalogHash;  // SHA-256 of the published catalog
    };

    // The build's content folder (catalog.json, catalog.hash, packs/).
    static std::filesystem::path DefaultContentFolder();

    // An error with a message for the user when the service is not running, the folder holds no
    // readable catalog, a pack file is missing or does not match the catalog's hash, or storing fails.
    static engine::Result<Report> Publish(EmbeddedBackend& backend,
                                          const std::filesystem::path& contentFolder);
};
