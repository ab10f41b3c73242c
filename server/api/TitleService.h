// One instance of the title service: storage, keys, operations and the HTTP(S) server carrying them.
// Construct, Bind, then Run (blocking) on one thread; Stop from any thread lets in-flight requests
// finish and makes Run return.
#pragma once

#include <memory>
#include <string>

#include "server/ServerOptions.h"

namespace riffline::server {

struct ServiceContext;
class ServiceFrontEnd;
namespace http {
class HttpServer;
}

class TitleService {
public:
    // Opens (and migrates) the database, loads or creates the keys in the data folder, seeds the title
    // when asked. Throws std::runtime_error with a message a user can act on.
    explicit TitleService(ServerOptions options);
    ~TitleService();
    TitleService(const TitleService&) = delete;
    TitleService& operator=(const TitleService&) = delete;

    // Binds options.host:options.port (any free port for 0); returns the port. Throws on failure.
    int Bind();
    // Serves until Stop. Returns false if the server could not run.
    bool Run();
    void Stop();
    bool IsRunning() const;

    ServiceContext& Context() { return *context; }

private:
    std::unique_ptr<ServiceContext> context;
    std::unique_ptr<ServiceFrontEnd> frontEnd;
    std::unique_ptr<http::HttpServer> server;
};

// Builds the service context alone (database, keys, registries), without HTTP: what the command-line
// tools use.
std::unique_ptr<ServiceContext> OpenServiceContext(ServerOptions options);

}  // namespace riffline::server
