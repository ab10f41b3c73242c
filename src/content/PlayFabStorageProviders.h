// Plugs the backend storage providers into a content catalog for the "playfab" scheme: locations that
// end in ".json" are catalogs, in ".hash" the catalog's hash, anything else a content pack. Partial
// downloads are kept in "<cache>/downloads" so that an interrupted pack resumes on the next try.
//   auto providers = PlayFabStorageProviders::Register(catalog);   // main thread, before Initialize
//   catalog.Initialize("playfab://catalog.json");                  // or a catalog naming playfab:// packs
//   …
//   providers->Cancel();                                            // before the catalog goes away
#pragma once

#include <memory>

#include "content/PlayFabStorageAssetBundleProvider.h"
#include "content/PlayFabStorageHashProvider.h"
#include "content/PlayFabStorageJsonAssetProvider.h"

namespace engine {
class ContentCatalog;
}

class PlayFabStorageProviders : public engine::ResourceProvider {
public:
    static constexpr const char* SCHEME = "playfab";

    explicit PlayFabStorageProviders(std::shared_ptr<PlayFabStorageProvider::Shared> shared);

    // Registers a new set on `catalog` for "playfab://" locations; the main thread is the calling one.
    static std::shared_ptr<PlayFabStorageProviders> Register(
        engine::ContentCatalog& catalog, engine::HttpPackDownloader::Options options = {});

    std::optional<std::string> Fetch(const std::string& location, std::string* error) override;
    // Packs go straight into their file (hashed as they arrive, adopted by rename); catalogs and hash
    // files are small and go through Fetch.
    bool FetchToFile(const std::string& location, const std::filesystem::path& file,
                     const std::string& expectedHash, std::string* error) override;
    bool IsRemote() const override { return true; }
    void CloseIdleConnections() override { shared_->downloader.CloseIdleConnections(); }
    // Asks ahead for the signed addresses of the packs among `locations`.
    void PrepareFetches(const std::vector<std::string>& locations) override;

    // Ends the waits and downloads in flight as failed (cancelled); later fetches fail at once.
    void Cancel() { shared_->cancelled = true; }
    PlayFabStorageProvider::Shared& shared() { return *shared_; }

private:
    std::shared_ptr<PlayFabStorageProvider::Shared> shared_;
    PlayFabStorageAssetBundleProvider packs_;
    PlayFabStorageHashProvider hashes_;
    PlayFabStorageJsonAssetProvider catalogs_;
};
