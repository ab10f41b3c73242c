#include "server/EmbeddedServer.h"

#include <chrono>
#include <stdexcept>

#include "server/api/TitleService.h"

namespace riffline::server {

EmbeddedServer::EmbeddedServer() = default;
EmbeddedServer::~EmbeddedServer() { Stop(); }

int EmbeddedServer::Start(const ServerOptions& options) {
    if (service) throw std::runtime_error("the embedded server is already running");
    auto instance = std::make_unique<TitleService>(options);
    const int bound = instance->Bind();
    TitleService* raw = instance.get();
    thread = std::thread([raw] { raw->Run(); });
    // cpp-httplib has no readiness signal: wait until the accept loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!raw->IsRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    service = std::move(instance);
    if (!service->IsRunning()) {
        Stop();
        throw std::runtime_error("the embedded server did not start");
    }
    port = bound;
    return port;
}

void EmbeddedServer::Stop() {
    if (service) service->Stop();
    if (thread.joinable()) thread.join();
    service.reset();
    port = 0;
}

bool EmbeddedServer::IsRunning() const { return service && service->IsRunning(); }

ServiceContext& EmbeddedServer::Context() {
    if (!service) throw std::runtime_error("the embedded server is not running");
    return service->Context();
}

}  // namespace riffline::server
