// Runs the title service inside another program (the game, tests, benchmarks): on 127.0.0.1 by default,
// on a free port, serving from its own threads until Stop.
//
//   riffline::server::EmbeddedServer server;
//   riffline::server::ServerOptions options;
//   options.dataDir = "/path/to/data";          // database, keys and content live here
//   options.seedTitleDir = "assets/title";      // seeds the title on first start
//   int port = server.Start(options);           // http://127.0.0.1:port/Client/...
//   ...
//   server.Stop();                              // in-flight requests finish first
#pragma once

#include <memory>
#include <thread>

#include "server/ServerOptions.h"

namespace riffline::server {

class TitleService;
struct ServiceContext;

class EmbeddedServer {
public:
    EmbeddedServer();
    ~EmbeddedServer();  // stops the server if it runs
    EmbeddedServer(const EmbeddedServer&) = delete;
    EmbeddedServer& operator=(const EmbeddedServer&) = delete;

    // Starts serving and returns the port once requests are accepted. Throws std::runtime_error with a
    // message a user can act on (bad data folder, database, port). Starting a running server throws.
    int Start(const ServerOptions& options);
    // Stops accepting, lets requests in flight finish, and returns when the service is closed.
    void Stop();
    bool IsRunning() const;
    int Port() const { return port; }
    // The running instance's shared state (database, registries), for tests and tools.
    ServiceContext& Context();

private:
    std::unique_ptr<TitleService> service;
    std::thread thread;
    int port = 0;
};

}  // namespace riffline::server
