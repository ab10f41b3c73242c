// The content catalog: addressed, labelled assets in content packs. Initialize it from a catalog location
// (a folder holding catalog.json, the file itself, or "scheme://..." for a registered provider), then
// load by address or by labels; every load runs on the catalog's worker thread and completes on the main
// thread through MainThreadQueue. Packs are verified against the hash the catalog gives before any byte
// is used, and packs that came over the network are kept by hash in the cache folder. A pack on this
// machine is opened once per load and read by offset; its file is hashed once per catalog (per session)
// unless it changes.
//   catalog.Initialize(folder);                       // once, at start-up (more with AddCatalog)
//   catalog.LoadAsset("world_free", [](const CatalogHandle& h) { auto w = h.As<World>(); });
// Typed results come from factories by asset type: "clip" (AudioClip), "sprite" (Sprite, its PNG kept
// as a file in the cache folder) and "text" (TextAsset) are built in; the game registers its records.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/CatalogHandle.h"
#include "engine/catalog/LoadedAsset.h"
#include "engine/catalog/PackCache.h"
#include "engine/catalog/ResourceProvider.h"

namespace engine {

class PackFile;

class ContentCatalog : public AssetResolver {
public:
    struct Entry {
        std::string address;
        std::string type;
        std::vector<std::string> labels;
        std::string pack;
        std::string entry;
        std::vector<std::string> dependencies;
    };
    struct Pack {
        std::string name;
        std::string location;
        int64_t size = 0;
        std::string hash;
        std::shared_ptr<ResourceProvider> provider;  // resolved when the catalog is read
        std::string fetchLocation;                   // the location handed to the provider
    };

    // Lets a factory reach the typed objects of the asset's dependencies (loaded before it).
    class FactoryContext {
    public:
        virtual ~FactoryContext() = default;
        virtual LoadedAssetRef Dependency(const std::string& address) const = 0;
        template <class T>
        std::shared_ptr<const T> Object(const std::string& address) const {
            auto a = Dependency(address);
            return a ? a->As<T>() : nullptr;
        }
    };
    // Makes the typed object of an asset on the worker thread; null with `error` set refuses the asset.
    using Factory = std::function<std::shared_ptr<const void>(
        const LoadedAsset& asset, const FactoryContext& context, std::string* error)>;
    using AssetCallback = std::function<void(const LoadedAsset&)>;
    using HandleCallback = std::function<void(const CatalogHandle&)>;

    // `cacheFolder`: where fetched packs and extracted pictures are kept (empty: Application::cachePath()).
    explicit ContentCatalog(std::filesystem::path cacheFolder = {});
    ~ContentCatalog() override;
    ContentCatalog(const ContentCatalog&) = delete;
    ContentCatalog& operator=(const ContentCatalog&) = delete;

    // A provider for locations "scheme://..." (for example "playfab"). Register before Initialize.
    void RegisterProvider(const std::string& scheme, std::shared_ptr<ResourceProvider> provider);
    template <class T>
    void RegisterFactory(
        const std::string& type,
        std::function<std::shared_ptr<const T>(const LoadedAsset&, const FactoryContext&, std::string*)>
            make) {
        RegisterFactory(type, std::type_index(typeid(T)),
                        [make](const LoadedAsset& a, const FactoryContext& c,
                               std::string* e) -> std::shared_ptr<const void> { return make(a, c, e); });
    }
    void RegisterFactory(const std::string& type, std::type_index objectType, Factory factory);

    // Reads the catalog at `location` in place of any earlier one; false (logged, reason in `error`) when
    // it cannot be read, its hash file disagrees, or an entry is unsafe. Blocks while fetching.
    bool Initialize(const std::string& location, std::string* error = nullptr);
    // Adds the assets and packs of another catalog (a player's imported tracks); same checks.
    bool AddCatalog(const std::string& location, std::string* error = nullptr);
    bool isInitialized() const;

    const Entry* FindEntry(const std::string& address) const;
    // Addresses of every asset that carries any of the labels (each once), in catalog order.
    std::vector<std::string> AddressesWithLabels(const std::vector<std::string>& labels) const;

    // Loads one asset (with its dependencies). The callback runs on the main thread.
    CatalogHandle LoadAsset(const std::string& address, HandleCallback onComplete = nullptr);
    // Loads every asset carrying any of the labels, once each; `onAsset` runs for each as it arrives,
    // then `onComplete` once. An asset that fails fails the operation; those already delivered stay.
    CatalogHandle LoadAssets(const std::vector<std::string>& labels, AssetCallback onAsset,
                             HandleCallback onComplete = nullptr);
    // Bytes still to fetch for the assets of the labels: packs from remote providers not yet cached.
    int64_t GetDownloadSize(const std::vector<std::string>& labels) const;
    // Fetches (and caches) every pack the labels need; percentComplete follows the packs done.
    CatalogHandle DownloadDependencies(const std::vector<std::string>& labels,
                                       HandleCallback onComplete = nullptr);

    // AssetResolver: clips and texts by address, for the conductor and the menu music.
    AssetHandle LoadClip(const std::string& address, Completion onComplete = nullptr) override;
    AssetHandle LoadText(const std::string& address, Completion onComplete = nullptr) override;

    const std::filesystem::path& cacheFolder() const { return cache_.folder(); }

private:
    struct Index;
    struct Job;
    bool ReadCatalog(const std::string& location, bool replace, std::string* error);
    std::shared_ptr<const Index> index() const;
    void Submit(std::function<void()> work);
    void WorkerLoop();
    // Worker thread only.
    std::shared_ptr<const PackFile> OpenPack(const Pack& pack, std::string* error);
    // The pack read by offset from its file on this machine (the catalog's folder or the cache), hashed
    // only the first time this catalog sees that file; null when there is no such file (`absent`) or it
    // is refused (`error`).
    std::shared_ptr<const PackFile> OpenPackFile(const Pack& pack, const std::filesystem::path& file,
                                                 bool fromCache, std::string* error);
    LoadedAssetRef LoadOnWorker(const Index& index, const std::string& address,
                                std::map<std::string, LoadedAssetRef>& done, int depth, std::string* error);
    AssetHandle ResolveAs(const std::string& address, bool clip, Completion onComplete);
    // Downloads the remote packs among `packs` that the cache lacks straight into it, a few at a time;
    // the first failure's reason, or empty. Follows progress in `state`.
    std::string FetchPacks(const Index& index, const std::vector<std::string>& packs,
                           CatalogHandle::State& state);

    PackCache cache_;
    mutable std::mutex mutex_;  // guards index_, providers_, factories_ and the queue
    std::shared_ptr<const Index> index_;
    std::map<std::string, std::shared_ptr<ResourceProvider>> providers_;
    std::map<std::string, std::pair<std::type_index, Factory>> factories_;
    std::deque<std::function<void()>> queue_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread worker_;
    // Worker thread only: the packs the current job opened (each once; closed when the job ends), and
    // assets still held by someone, so a second load shares them.
    std::map<std::string, std::shared_ptr<const PackFile>> openPacks_;
    std::map<std::string, std::weak_ptr<const LoadedAsset>> liveAssets_;
    // Worker thread only: pack files whose bytes matched their hash, by hash, with the file's identity
    // then; a file is hashed again only when it changed (another file, size or modification time).
    struct FileStamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };
    std::map<std::string, FileStamp> verifiedFiles_;
};

}  // namespace engine
