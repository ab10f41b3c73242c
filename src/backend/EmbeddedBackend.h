// The title service started inside the game's own process: on 127.0.0.1, a free port, plain HTTP, with
// its SQLite database and keys in "<data>/server/", seeded with the demo title on first start. The rest
// of the game sees only this interface and a base address; the service's headers stay in the .cpp.
//   EmbeddedBackend backend;
//   if (auto started = backend.Start(EmbeddedBackend::DefaultOptions()); !started) { … }  // message: for the
//   user PlayFabClient::Configure(backend.ClientSettings()); … backend.Stop();   // requests in flight finish
//   first; also done by the destructor
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "backend/PlayFabSettings.h"
#include "engine/runtime/Result.h"

namespace riffline::server {
struct ServiceContext;
}

class EmbeddedBackend {
public:
    struct Options {
        std::filesystem::path dataFolder;   // the service's own folder (database, keys, content)
        std::filesystem::path titleFolder;  // title definition seeded when the database has none
        std::string titleId = "RIFF";
        int threads = 4;  // request threads, also database connections
    };
    // "<application data>/server" and "<assets>/title".
    static Options DefaultOptions();

    EmbeddedBackend();
    ~EmbeddedBackend();
    EmbeddedBackend(const EmbeddedBackend&) = delete;
    EmbeddedBackend& operator=(const EmbeddedBackend&) = delete;

    // An error with a message a user can act on when the service cannot start. Starting twice fails.
    engine::Result<void> Start(const Options& options);
    // Closes the backend client's idle connections first, so that stopping does not wait for them.
    void Stop();
    bool IsRunning() const;
    int Port() const;
    // "http://127.0.0.1:<port>", empty when not running.
    std::string BaseUrl() const;
    // The development receipt key pair the running service trusts (owner-only PEM), for the desktop's
    // development store to sign its receipts with; empty when not running.
    std::filesystem::path DevelopmentReceiptKeyFile() const;
    // Client settings pointing at this instance.
    PlayFabSettings ClientSettings() const;
    // The running service's shared state (its content storage, for EmbeddedContent); null when stopped.
    riffline::server::ServiceContext* Service();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
