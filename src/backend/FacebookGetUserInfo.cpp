#include "backend/FacebookGetUserInfo.h"

#include <httplib.h>

#include <thread>

#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"

namespace {
std::string& Url() {
    static std::string url = "https://graph.facebook.com";
    return url;
}
}  // namespace

void FacebookGetUserInfo::SetGraphUrl(std::string url) {
    Url() = std::move(url);
}
const std::string& FacebookGetUserInfo::GraphUrl() {
    return Url();
}

void FacebookGetUserInfo::Run(const std::string& accessToken, Callback callback) {
    const std::string url = Url();
    // One short query; a thread of its own keeps the main thread free and the answer comes back through
    // the main-thread queue like every other completion.
    std::thread([url, accessToken, callback = std::move(callback)] {
        const size_t scheme = url.find("://");
        const size_t slash = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
        const std::string base = slash == std::string::npos ? url : url.substr(0, slash);
        const std::string prefix = slash == std::string::npos ? "" : url.substr(slash);
        httplib::Client client(base);
        client.set_connection_timeout(5);
        client.set_read_timeout(15);
        httplib::Headers headers = {{"Authorization", "Bearer " + accessToken}};
        auto reply = client.Get(
            prefix + "/me?fields=email&access_token=" + httplib::detail::encode_query_param(accessToken),
            headers);
        nlohmann::json result = nlohmann::json::object();
        if (reply && reply->status == 200) {
            result = nlohmann::json::parse(reply->body, nullptr, false);
            if (!result.is_object()) result = nlohmann::json::object();
        }
        engine::MainThreadQueue::Post([callback, result] { callback(result); });
    }).detach();
}
