// The service's HTTP(S) server: a few I/O threads hold any number of connections (Boost.Beast on Asio),
// a bounded worker pool runs the handlers. Every connection has deadlines for the TLS handshake, the
// header, the body, the answer and keep-alive idleness; header and body sizes are enforced while
// reading (chunked bodies included); request bodies are never decompressed; each client address may
// hold a bounded number of connections; a full worker queue answers 503 with Retry-After.
//
// Bind, then Run (blocking, serves on the calling thread and ioThreads - 1 more); Stop from any thread
// closes the listening socket and idle connections, lets requests in flight finish, and makes Run return.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "server/http/HttpHandler.h"
#include "server/http/TlsSettings.h"

namespace riffline::server::http {

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    bool tls = false;
    TlsSettings tlsSettings;
    int ioThreads = 2;
    int workerThreads = 8;
    std::size_t queueLimit = 512;  // requests waiting for a worker before 503
    std::size_t maxHeaderBytes = 16 * 1024;
    std::size_t maxBodyBytes = 256 * 1024;
    int handshakeTimeoutMs = 10'000;
    int headerTimeoutMs = 10'000;  // from the first byte of a request to the end of its header
    int bodyTimeoutMs = 30'000;
    int writeTimeoutMs = 30'000;
    int idleTimeoutMs = 30'000;          // a connection without a request in progress
    int maxConnectionsPerAddress = 256;  // 0: unlimited; trusted proxies are not limited
    std::string trustedProxies;          // comma-separated; their X-Forwarded-For names the client
};

class HttpServer {
public:
    HttpServer(HttpServerOptions options, HttpHandler& handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port; returns the port. Throws std::runtime_error on failure.
    int Bind();
    // Serves until Stop. Returns false if nothing was bound.
    bool Run();
    void Stop();
    bool IsRunning() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace riffline::server::http
