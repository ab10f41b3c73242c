#include "backend/DesktopIdentityClient.h"

#include <httplib.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <atomic>
#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"

struct DesktopIdentityClient::Request {
    IdentityProvider provider;
    Endpoints endpoints;
    Done done;
    std::string verifier, state, redirectUri;
    std::atomic<bool> answered{false};  // the listener handles one redirect
    bool finished = false;              // main thread only
};

namespace {

std::string Base64Url(const unsigned char* bytes, size_t count) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    uint32_t buffer = 0;
    int bits = 0;
    for (size_t i = 0; i < count; ++i) {
        buffer = (buffer << 8) | bytes[i];
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += alphabet[(buffer >> bits) & 63];
        }
    }
    if (bits > 0) out += alphabet[(buffer << (6 - bits)) & 63];
    return out;
}

std::string RandomToken(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) return {};
    return Base64Url(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// "http://host:port/path" → {"http://host:port", "/path"}.
std::pair<std::string, std::string> SplitUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t path = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
    if (path == std::string::npos) return {url, "/"};
    return {url.substr(0, path), url.substr(path)};
}

const char* RETURN_PAGE =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Riffline</title></head>"
    "<body><h1>You can return to the game now.</h1></body></html>";

}  // namespace

DesktopIdentityClient::DesktopIdentityClient(std::map<IdentityProvider, Endpoints> endpoints)
    : endpoints_(std::move(endpoints)) {}

DesktopIdentityClient::~DesktopIdentityClient() {
    {
        std::lock_guard lock(mutex_);
        if (current_) current_->finished = true;  // no callback after the client is gone
        current_.reset();
    }
    StopListener();
}

std::map<IdentityProvider, DesktopIdentityClient::Endpoints> DesktopIdentityClient::ForLocalProvider(
    const std::string& serviceUrl) {
    std::map<IdentityProvider, Endpoints> all;
    const std::pair<IdentityProvider, const char*> clients[] = {
        {IdentityProvider::FACEBOOK, "riffline-local-facebook"},
        {IdentityProvider::GOOGLE, "riffline.local.google"},
        {IdentityProvider::APPLE, "riffline.local.apple"}};
    for (auto [provider, clientId] : clients) {
        const std::string base = serviceUrl + "/dev/identity/" + IdentityProviderName(provider);
        all[provider] = {base + "/authorize", base + "/pkce_token", clientId};
    }
    return all;
}

std::string DesktopIdentityClient::NewVerifier() {
    return RandomToken(32);
}

std::string DesktopIdentityClient::ChallengeOf(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64Url(digest, sizeof digest);
}

void DesktopIdentityClient::SignIn(IdentityProvider provider, Done done) {
    Cancel();
    auto found = endpoints_.find(provider);
    auto request = std::make_shared<Request>();
    request->provider = provider;
    request->done = std::move(done);
    if (found == endpoints_.end()) {
        Answer a;
        a.error = std::string(IdentityProviderName(provider)) + " sign-in is not available on this build";
        engine::MainThreadQueue::Post([this, request, a] { Finish(request, a); });
        return;
    }
    request->endpoints = found->second;
    request->verifier = NewVerifier();
    request->state = RandomToken(16);

    auto server = std::make_unique<httplib::Server>();
    std::weak_ptr<Request> weak = request;
    server->Get("/callback", [this, weak](const httplib::Request& req, httplib::Response& res) {
        res.set_content(RETURN_PAGE, "text/html; charset=utf-8");
        std::shared_ptr<Request> r = weak.lock();
        // Only the redirect of this request counts: the state must match (RFC 6749 10.12).
        if (!r || req.get_param_value("state") != r->state || r->answered.exchange(true)) return;
        Answer answer;
        if (req.has_param("error")) {
            answer.cancelled = req.get_param_value("error") == "access_denied";
            answer.error = "the provider answered " + req.get_param_value("error");
        } else {
            auto [base, path] = SplitUrl(r->endpoints.tokenUrl);
            httplib::Client client(base);
            client.set_connection_timeout(5);
            client.set_read_timeout(30);
            httplib::Params form = {{"grant_type", "authorization_code"},
                                    {"code", req.get_param_value("code")},
                                    {"code_verifier", r->verifier},
                                    {"redirect_uri", r->redirectUri},
                                    {"client_id", r->endpoints.clientId}};
            auto reply = client.Post(path, form);
            const nlohmann::json body =
                reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
            if (reply && reply->status == 200 && body.is_object() &&
                body.value("proof", nlohmann::json()).is_string()) {
                answer.proof = body["proof"].get<std::string>();
                answer.email = body.value("email", "");
                answer.userId = body.value("subject", "");
            } else {
                answer.error =
                    reply ? "the code exchange was refused (HTTP " + std::to_string(reply->status) + ")"
                          : "the token endpoint cannot be reached";
            }
        }
        engine::MainThreadQueue::Post([this, r, answer] { Finish(r, answer); });
    });
    const int port = server->bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        Answer a;
        a.error = "no loopback port for the sign-in redirect";
        engine::MainThreadQueue::Post([this, request, a] { Finish(request, a); });
        return;
    }
    request->redirectUri = "http://127.0.0.1:" + std::to_string(port) + "/callback";
    {
        std::lock_guard lock(mutex_);
        current_ = request;
        listener_ = std::move(server);
        httplib::Server* raw = listener_.get();
        listenerThread_ = std::thread([raw] { raw->listen_after_bind(); });
    }
    const std::string url = request->endpoints.authorizeUrl + "?response_type=code&client_id=" +
                            httplib::detail::encode_query_param(request->endpoints.clientId) +
                            "&redirect_uri=" + httplib::detail::encode_query_param(request->redirectUri) +
                            "&state=" + request->state + "&code_challenge=" + ChallengeOf(request->verifier) +
                            "&code_challenge_method=S256&scope=openid%20email";
    engine::Log::Info(std::string("Opening the ") + IdentityProviderName(provider) +
                      " sign-in page in the browser");
    engine::Application::OpenURL(url);
}

void DesktopIdentityClient::Cancel() {
    std::shared_ptr<Request> request;
    {
        std::lock_guard lock(mutex_);
        request = current_;
    }
    if (!request || request->finished) return;
    request->answered = true;
    Answer a;
    a.cancelled = true;
    a.error = "the sign-in was cancelled";
    Finish(request, a);
}

void DesktopIdentityClient::Finish(const std::shared_ptr<Request>& request, Answer answer) {
    if (request->finished) return;
    request->finished = true;
    {
        std::lock_guard lock(mutex_);
        if (current_ == request) current_.reset();
    }
    StopListener();
    if (request->done) request->done(answer);
}

void DesktopIdentityClient::StopListener() {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        server = std::move(listener_);
        thread = std::move(listenerThread_);
    }
    if (server) server->stop();
    if (thread.joinable()) thread.join();
}
