// Shared pieces of the backend tests: a temporary data folder with the save store open, the outcome of
// one backend call (which callback ran, how often, on which thread), and the title service started in
// process with the demo title.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "backend/EmbeddedBackend.h"
#include "backend/PlayFabClient.h"
#include "core/AssetPaths.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/MainThreadQueue.h"
#include "engine/net/TestHttpServer.h"
#include "support/TempFolder.h"

namespace backendtest {

using testsupport::PumpUntil;

template <class R>
struct Outcome {
    std::optional<R> result;
    std::optional<PlayFabError> error;
    int calls = 0;
    std::thread::id thread;

    std::function<void(const R&)> OnResult() {
        return [this](const R& r) {
            result = r;
            Record();
        };
    }
    std::function<void(const PlayFabError&)> OnError() {
        return [this](const PlayFabError& e) {
            error = e;
            Record();
        };
    }
    // Runs main-thread completions until a callback has run.
    bool Wait() {
        return PumpUntil([this] { return calls > 0; });
    }
    bool OnMainThread() const { return thread == std::this_thread::get_id(); }

private:
    void Record() {
        ++calls;
        thread = std::this_thread::get_id();
    }
};

class BackendTest : public testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        engine::Application::SetPaths(dir.path() / "data", dir.path() / "cache");
        SaveData::Open(dir.path() / "data");
    }
    void TearDown() override {
        PlayFabClient::Shutdown();
        engine::MainThreadQueue::Drain();
        SaveData::Close();
    }
    // Points the client at `url` with the given title.
    static void PointAt(const std::string& url, const std::string& titleId = "RIFF") {
        PlayFabSettings settings;
        settings.endpoint = url;
        settings.titleId = titleId;
        PlayFabClient::Configure(settings);
    }

    testsupport::TempFolder dir;
};

// Stops the service and holds its port closed: later calls meet a refused connection, never a server of
// a parallel test that the system handed the freed port.
inline std::unique_ptr<testsupport::ClosedPort> StopHoldingThePort(EmbeddedBackend& backend) {
    const int port = backend.Port();
    backend.Stop();
    return std::make_unique<testsupport::ClosedPort>(port);
}

// The title service in process on 127.0.0.1 with a fresh SQLite database and the demo title.
class EmbeddedBackendTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        StartService();
    }
    void TearDown() override {
        BackendTest::TearDown();
        backend.Stop();
    }
    void StartService() {
        EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
        options.threads = 2;
        auto started = backend.Start(options);
        ASSERT_TRUE(started) << started.error().message;
        PlayFabClient::Configure(backend.ClientSettings());
    }

    EmbeddedBackend backend;
};

}  // namespace backendtest
