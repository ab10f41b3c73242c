// What the HTTP layer asks of the service it carries. Admit runs on an I/O thread as soon as a
// request's header is read (cheap checks only: routing, rate limits, header checks), Handle on a worker
// thread with the whole body, Refusal makes the answer to a request the layer itself turns away.
#pragma once

#include <optional>
#include <string>

#include "server/http/HttpMessage.h"

namespace riffline::server::http {

class HttpHandler {
public:
    virtual ~HttpHandler() = default;
    // An answer here refuses the request before its body is read.
    virtual std::optional<HttpResponse> Admit(const HttpRequest& head) = 0;
    virtual HttpResponse Handle(HttpRequest& request) = 0;
    // False for requests whose handling is short and never touches the database: they run on the I/O
    // thread, so they cannot wait behind (or be waited for by) the workers' requests.
    virtual bool RunsOnWorkers(const HttpRequest&) { return true; }
    // `head` has at least the method and path when the header could be read; `message` is for people.
    virtual HttpResponse Refusal(const HttpRequest& head, int status, const std::string& message) = 0;
    // Called once per answered request, on the thread that made the answer.
    virtual void Log(const HttpRequest& request, const HttpResponse& response, double milliseconds) = 0;
};

}  // namespace riffline::server::http
