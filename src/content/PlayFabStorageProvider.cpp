#include "content/PlayFabStorageProvider.h"

#include <condition_variable>

#include "backend/PlayFabClientAPI.h"
#include "content/PlayFabStorageSettings.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/catalog/Sha256.h"

using Clock = std::chrono::steady_clock;

struct PlayFabStorageProvider::AddressRequest {
    std::string key;
    Clock::time_point askedAt = Clock::now();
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
    bool IsAnswered() {
        std::lock_guard lock(mutex);
        return answered;
    }
};

namespace {

using AddressRequest = PlayFabStorageProvider::AddressRequest;

// An address is used only within `reuse` of being asked for: it expires on the server after a while.
bool IsStale(const AddressRequest& request, std::chrono::seconds reuse) {
    return request.askedAt + reuse <= Clock::now();
}

// Sends the request; its answer arrives on the main thread. Main thread only.
void Ask(const std::shared_ptr<AddressRequest>& request, bool thruCdn) {
    PlayFabClientAPI::GetContentDownloadUrl(
        request->key, std::nullopt, thruCdn,
        [request](const PlayFabResult& result) {
            auto url = result.data.find("URL");
            if (url == result.data.end() || !url->is_string() || url->get<std::string>().empty()) {
                engine::Log::Error("/Client/GetContentDownloadUrl: the answer carries no URL");
                request->Finish(std::nullopt, "the backend gave no download address");
                return;
            }
            request->Finish(url->get<std::string>(), {});
        },
        [request](const PlayFabError& e) {
            const std::string report = e.GenerateErrorReport();
            engine::Log::Error(report);
            request->Finish(std::nullopt, report);
        });
}

// Sends every request from the main thread: at once when called there, else in one queued task.
void AskOnMainThread(std::vector<std::shared_ptr<AddressRequest>> requests, std::thread::id mainThread) {
    const bool thruCdn = PlayFabStorageSettings::UseCdn.load();
    auto askAll = [requests = std::move(requests), thruCdn] {
        for (const auto& request : requests) Ask(request, thruCdn);
    };
    if (std::this_thread::get_id() == mainThread)
        askAll();
    else
        engine::MainThreadQueue::Post(std::move(askAll));
}

}  // namespace

std::string PlayFabStorageProvider::KeyOf(const std::string& location) {
    std::string key = location;
    const std::string prefix = SCHEME_PREFIX;
    for (auto at = key.find(prefix); at != std::string::npos; at = key.find(prefix, at))
        key.erase(at, prefix.size());
    return key;
}

void PlayFabStorageProvider::RequestAddressesAhead(const std::vector<std::string>& keys) const {
    std::vector<std::shared_ptr<AddressRequest>> asked;
    {
        std::lock_guard lock(shared_->addressMutex);
        auto& ahead = shared_->addressesAhead;
        for (auto it = ahead.begin(); it != ahead.end();)
            it = IsStale(*it->second, shared_->addressReuse) ? ahead.erase(it) : std::next(it);
        for (const std::string& key : keys) {
            if (ahead.count(key)) continue;
            auto request = std::make_shared<AddressRequest>();
            request->key = key;
            ahead.emplace(key, request);
            asked.push_back(std::move(request));
        }
    }
    if (!asked.empty()) AskOnMainThread(std::move(asked), shared_->mainThread);
}

std::shared_ptr<AddressRequest> PlayFabStorageProvider::TakeAddressAhead(const std::string& key) const {
    std::lock_guard lock(shared_->addressMutex);
    auto it = shared_->addressesAhead.find(key);
    if (it == shared_->addressesAhead.end()) return nullptr;
    std::shared_ptr<AddressRequest> request = std::move(it->second);
    shared_->addressesAhead.erase(it);
    return IsStale(*request, shared_->addressReuse) ? nullptr : request;
}

std::optional<std::string> PlayFabStorageProvider::ResolveUrl(const std::string& key,
                                                              std::string* error) const {
    std::shared_ptr<AddressRequest> request = TakeAddressAhead(key);
    if (!request) {
        request = std::make_shared<AddressRequest>();
        request->key = key;
        AskOnMainThread({request}, shared_->mainThread);
    }
    const auto giveUp = Clock::now() + shared_->urlTimeout;
    if (std::this_thread::get_id() == shared_->mainThread) {
        // Reading a catalog on the main thread: the answer arrives through the queue run here.
        while (!request->IsAnswered() && !shared_->cancelled && Clock::now() < giveUp)
            if (engine::MainThreadQueue::Drain() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
        std::unique_lock lock(request->mutex);
        while (!request->answered && !shared_->cancelled && Clock::now() < giveUp)
            request->done.wait_for(lock, std::chrono::milliseconds(50));
    }
    std::lock_guard lock(request->mutex);
    if (!request->answered) {
        if (error)
            *error = shared_->cancelled ? "cancelled"
                                        : "the backend did not answer GetContentDownloadUrl for " + key;
        return std::nullopt;
    }
    if (!request->url && error) *error = request->error;
    return request->url;
}

std::optional<std::string> PlayFabStorageProvider::Download(const std::string& url, const std::string& key,
                                                            std::string* error) const {
    // The partial file's name comes from the key's hash: no key can name a path outside the folder.
    engine::HttpPackDownloader::Request request{url, engine::Sha256::HexOf(key).substr(0, 32), {}};
    return shared_->downloader.Fetch(request, error, &shared_->cancelled);
}
