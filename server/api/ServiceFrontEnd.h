// The routes of the title service over HTTP: /Client/{Operation} and /Admin/{Operation} with the
// protocol's JSON envelopes, /Content/{key} downloads, and the local identity provider when it is on.
// Everything that can be decided from a request's header (route, address rate limit, content type,
// admin access) is decided before its body is read. GET /leaderboards serves the public leaderboard pages.
#pragma once

#include <optional>
#include <string>

#include "server/http/HttpHandler.h"
#include "server/stats/LeaderboardPages.h"

namespace riffline::server {

struct ServiceContext;

class ServiceFrontEnd : public http::HttpHandler {
public:
    explicit ServiceFrontEnd(ServiceContext& context);

    std::optional<http::HttpResponse> Admit(const http::HttpRequest& head) override;
    http::HttpResponse Handle(http::HttpRequest& request) override;
    bool RunsOnWorkers(const http::HttpRequest& request) override;
    http::HttpResponse Refusal(const http::HttpRequest& head, int status,
                               const std::string& message) override;
    void Log(const http::HttpRequest& request, const http::HttpResponse& response,
             double milliseconds) override;

private:
    enum class Route { CLIENT, ADMIN, IDENTITY, CONTENT, PAGES, NONE };
    struct Target {
        Route route = Route::NONE;
        std::string name;  // the operation, the identity path or the content key
    };

    Target Match(const http::HttpRequest& request) const;
    http::HttpResponse HandleRoute(http::HttpRequest& request);
    void AdmitClient(const http::HttpRequest& head, const std::string& operation) const;
    void AdmitAdmin(const http::HttpRequest& head) const;
    http::HttpResponse HandleClient(const http::HttpRequest& request, const std::string& operation) const;
    http::HttpResponse HandleAdmin(const http::HttpRequest& request, const std::string& operation) const;
    http::HttpResponse HandleIdentity(const http::HttpRequest& request, const std::string& path) const;
    http::HttpResponse HandleContent(const http::HttpRequest& request, const std::string& key) const;
    http::HttpResponse HandlePages(const http::HttpRequest& request);

    ServiceContext& ctx;
    LeaderboardPages pages;
};

}  // namespace riffline::server
