// The social screens headless on the title service started in process: a scene with the interface
// services, the leaderboard and the news built from their real templates, the game's backend client
// signed in through a small loopback relay in front of the service. The relay forwards every call as it
// is and can hold the answers of one statistic back until the test lets them go, so that an earlier
// request can be made to answer after a later one.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/BackendAPI.h"
#include "backend/EmbeddedBackend.h"
#include "backend/PlayFabClient.h"
#include "core/AssetPaths.h"
#include "core/GameManager.h"
#include "engine/app/Log.h"
#include "engine/net/TestHttpServer.h"
#include "records/Track.h"
#include "scenes/templates/SocialTemplates.h"
#include "server/api/ServiceContext.h"
#include "server/data/PlayerStore.h"
#include "server/data/UserDataStore.h"
#include "server/stats/Leaderboard.h"
#include "social/LeaderboardPanel.h"
#include "social/NewsPanel.h"
#include "support/TempFolder.h"
#include "ui/PopupSpawner.h"
#include "ui/UiSceneFixture.h"

namespace socialtest {

// Forwards to the service; answers to requests naming the held statistic wait until Release.
class HoldingRelay {
public:
    explicit HoldingRelay(int servicePort)
        : servicePort_(servicePort),
          server_([this](const httplib::Request& req, httplib::Response& res) { Forward(req, res); }) {}
    ~HoldingRelay() { Release(); }

    std::string url() const { return server_.url(); }
    void Hold(const std::string& statistic) {
        std::lock_guard lock(mutex_);
        held_ = "\"StatisticName\":\"" + statistic + "\"";
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            held_.clear();
        }
        released_.notify_all();
    }
    // Requests of an operation seen so far ("/Client/GetTitleNews").
    int Count(const std::string& path) const {
        int n = 0;
        for (const auto& r : server_.requests()) n += r.path == path;
        return n;
    }
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    void Forward(const httplib::Request& req, httplib::Response& res) {
        {
            std::unique_lock lock(mutex_);
            if (!held_.empty() && req.body.find(held_) != std::string::npos) {
                ++waiting_;
                released_.wait(lock, [this] { return held_.empty(); });
                --waiting_;
            }
        }
        httplib::Client service("127.0.0.1", servicePort_);
        httplib::Headers headers;
        for (const auto& [name, value] : req.headers)
            if (name == "X-Authorization" || name == "X-PlayFabSDK") headers.emplace(name, value);
        auto answer = service.Post(req.path.c_str(), headers, req.body, "application/json");
        if (!answer) {
            res.status = 502;
            return;
        }
        res.status = answer->status;
        res.set_content(answer->body, "application/json");
    }

    int servicePort_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::string held_;
    int waiting_ = 0;
    testsupport::TestHttpServer server_;
};

class SocialServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui = std::make_unique<testsupport::UiScene>([this] {
            scenes::CreateGameManager();
            engine::GameObject* canvas = scenes::UiKit::Canvas("Canvas", 0);
            board = scenes::SocialTemplates::BuildLeaderboardPanel(canvas);
            news = scenes::SocialTemplates::BuildNewsPanel(canvas);
        });
        // The stats popup is the social screens' own, set on the spawner by the scene that shows them.
        ui->spawner().playerStatsPopupTemplate = scenes::SocialTemplates::PlayerStatsPopupTemplate();
        EmbeddedBackend::Options options = EmbeddedBackend::DefaultOptions();
        options.dataFolder = service.path();
        options.threads = 4;
        auto started = backend.Start(options);
        ASSERT_TRUE(started) << started.error().message;
        relay = std::make_unique<HoldingRelay>(backend.Port());
        PlayFabSettings settings = backend.ClientSettings();
        settings.endpoint = relay->url();
        settings.http.workerThreads = 6;  // held calls must not keep the later ones waiting
        PlayFabClient::Configure(settings);
        bool done = false;
        BackendAPI::LoginDebug(
            "social-player",
            [&](const LoginResult& r) {
                playerId = r.PlayFabId;
                done = true;
            },
            [&](const PlayFabError& e) {
                ADD_FAILURE() << e.GenerateErrorReport();
                done = true;
            });
        ASSERT_TRUE(StepUntil([&] { return done; }));
        ASSERT_FALSE(playerId.empty());
    }
    void TearDown() override {
        if (relay) relay->Release();
        PlayFabClient::Shutdown();
        relay.reset();
        ui.reset();
        backend.Stop();
    }

    riffline::server::storage::Database& Db() { return *backend.Service()->db; }

    // A player with a name and a best score on `trackId`.
    void SeedPlayer(const std::string& id, const std::string& name, const std::string& trackId, int score) {
        Db().Write([&](riffline::server::storage::Session& s) {
            s.Execute(
                "INSERT INTO players (id, created_at, origination, display_name) VALUES ($1, 0, 'Android', "
                "$2)"
                " ON CONFLICT (id) DO NOTHING",
                {id, name});
            riffline::server::leaderboard::UpdateBest(
                s, riffline::server::leaderboard::TrackStatisticName(trackId), id, score, 1);
        });
    }
    void Sql(const std::string& statement, const std::vector<riffline::server::storage::SqlValue>& values) {
        Db().Write([&](riffline::server::storage::Session& s) { s.Execute(statement, values); });
    }

    static std::shared_ptr<const Track> MakeTrack(const std::string& id, const std::string& title) {
        auto track = std::make_shared<Track>();
        track->identifier = id;
        track->title = title;
        track->artist = "Seeded Artist";
        return track;
    }
    static void Select(std::shared_ptr<const Track> track) {
        GameManager::Instance()->selectedTrack = std::move(track);
    }

    // Steps frames until `done`, giving up after 30 s of the machine's clock (a guard, not a timing check).
    bool StepUntil(const std::function<bool()>& done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            ui->Step();
            std::this_thread::yield();
        }
        return true;
    }
    static int LogCount(const std::string& text) {
        int n = 0;
        for (const auto& entry : engine::Log::Captured()) n += entry.message.find(text) != std::string::npos;
        return n;
    }

    testsupport::TempFolder service;
    std::unique_ptr<testsupport::UiScene> ui;
    EmbeddedBackend backend;
    std::unique_ptr<HoldingRelay> relay;
    std::string playerId;
    LeaderboardPanel* board = nullptr;
    NewsPanel* news = nullptr;
};

}  // namespace socialtest
