#include "content/PlayFabStorageProvider.h"

#include <condition_variable>
#include <mutex>

#include "backend/PlayFabClientAPI.h"
#include "content/PlayFabStorageSettings.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/Sha256.h"

namespace {

struct UrlWait {
    std::mutex mutex;
    std::condition_variable done;
    bool answered = false;
    std::optional<std::string> url;
    std::string error;

    void Finish(std::optional<std::string> address, std::string why) {
        {
            std::lock_guard lock(mutex);
            answered = true;
            url = std::move(address);
            error = std::move(why);
        }
        done.notify_all();
    }
};

}  // namespace

std::string PlayFabStorageProvider::KeyOf(const std::string& location) {
    std::string key = location;
    const std::string prefix = SCHEME_PREFIX;
    for (auto at = key.find(prefix); at != std::string::npos; at = key.find(prefix, at)) key.erase(at, prefix.size());
    return key;
}

std::optional<std::string> PlayFabStorageProvider::ResolveUrl(const std::string& key, std::string* error) const {
    auto wait = std::make_shared<UrlWait>();
    const bool thruCdn = PlayFabStorageSettings::UseCdn.load();
    auto request = [wait, key, thruCdn] {
        PlayFabClientAPI::GetContentDownloadUrl(
            key, std::nullopt, thruCdn,
            [wait](const PlayFabResult& result) {
                auto url = result.data.find("URL");
                if (url == result.data.end() || !url->is_string() || url->get<std::string>().empty()) {
                    engine::Log::Error("/Client/GetContentDownloadUrl: the answer carries no URL");
                    wait->Finish(std::nullopt, "the backend gave no download address");
                    return;
                }
                wait->Finish(url->get<std::string>(), {});
            },
            [wait](const PlayFabError& e) {
                const std::string report = e.GenerateErrorReport();
                engine::Log::Error(report);
                wait->Finish(std::nullopt, report);
            });
    };
    const auto giveUp = std::chrono::steady_clock::now() + shared_->urlTimeout;
    std::unique_lock lock(wait->mutex);
    if (std::this_thread::get_id() == shared_->mainThread) {
        // Reading a catalog on the main thread: the answer arrives through the queue run here.
        lock.unlock();
        request();
        for (;;) {
            {
                std::lock_guard check(wait->mutex);
                if (wait->answered) break;
            }
            if (shared_->cancelled || std::chrono::steady_clock::now() > giveUp) break;
            if (engine::MainThreadQueue::Drain() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        lock.lock();
    } else {
        engine::MainThreadQueue::Post(request);
        while (!wait->answered && !shared_->cancelled && std::chrono::steady_clock::now() < giveUp)
            wait->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    if (!wait->answered) {
        if (error) *error = shared_->cancelled ? "cancelled" : "the backend did not answer GetContentDownloadUrl for " + key;
        return std::nullopt;
    }
    if (!wait->url && error) *error = wait->error;
    return wait->url;
}

std::optional<std::string> PlayFabStorageProvider::Download(const std::string& url, const std::string& key,
                                                            std::string* error) const {
    // The partial file's name comes from the key's hash: no key can name a path outside the folder.
    engine::HttpPackDownloader::Request request{url, engine::Sha256::HexOf(key).substr(0, 32), {}};
    return shared_->downloader.Fetch(request, error, &shared_->cancelled);
}
