// The common part of the providers of "playfab://KEY" locations: the file's key in the backend's
// content storage is turned into a signed download address with GetContentDownloadUrl (ThruCDN from
// PlayFabStorageSettings::UseCdn), which the standard fetch for the kind of file then reads. The
// backend call is made on the main thread, where every backend completion arrives; the provider waits
// for it on the catalog's worker thread (or, when the catalog is read on the main thread itself, runs
// the main-thread queue while it waits).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/catalog/HttpPackDownloader.h"
#include "engine/catalog/ResourceProvider.h"

class PlayFabStorageProvider : public engine::ResourceProvider {
public:
    static constexpr const char* SCHEME_PREFIX = "playfab://";
    // The backend's answer to one GetContentDownloadUrl, awaited by whoever needs the address.
    struct AddressRequest;

    // What the providers share: where partial downloads are kept, the download options, the thread
    // that backend calls belong on, and a cancel flag for shutting down.
    struct Shared {
        Shared(std::filesystem::path partialFolder, engine::HttpPackDownloader::Options options)
            : downloader(std::move(partialFolder), std::move(options)) {}
        engine::HttpPackDownloader downloader;
        std::thread::id mainThread = std::this_thread::get_id();
        std::atomic<bool> cancelled{false};
        // Longest wait for the backend's answer; the client's own timeouts normally end it sooner.
        std::chrono::milliseconds urlTimeout{60000};
        // Addresses asked for ahead of their downloads, by key; each is used once. A signed address
        // expires (about an hour after it is given): older requests are asked again.
        std::chrono::seconds addressReuse{600};
        std::mutex addressMutex;
        std::map<std::string, std::shared_ptr<AddressRequest>> addressesAhead;
    };

    explicit PlayFabStorageProvider(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    bool IsRemote() const override { return true; }

    // The location with every "playfab://" removed.
    static std::string KeyOf(const std::string& location);
    static bool HasScheme(const std::string& location) { return location.rfind(SCHEME_PREFIX, 0) == 0; }

    // Asks the backend for the signed addresses of every key at once (one trip through the main
    // thread, the requests in flight together); ResolveUrl then finds them ready. Any thread; does not
    // wait for the answers.
    void RequestAddressesAhead(const std::vector<std::string>& keys) const;

protected:
    // The signed address of `key`, or nothing (the backend's error report logged as an error and in
    // `error`). Any thread.
    std::optional<std::string> ResolveUrl(const std::string& key, std::string* error) const;
    // The request asked ahead for `key`, taken out of the shared list; null when there is none young
    // enough.
    std::shared_ptr<AddressRequest> TakeAddressAhead(const std::string& key) const;
    // The bytes at a resolved address, resumable under a name derived from `key`.
    std::optional<std::string> Download(const std::string& url, const std::string& key,
                                        std::string* error) const;

    std::shared_ptr<Shared> shared_;
};
