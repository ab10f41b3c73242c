// One play of the real "Game" scene on the desktop platform (SDL window, SDL audio device), for the
// timing benchmarks: a chart and a clip served from memory, a save store in a temporary folder, the
// shell created as the game creates it. The frame rate is the one asked for (no vsync); the window is
// small unless a size is given.
//   DesktopPlay play(chartText, clip, 144);
//   while (!play.Finished()) play.Frame();
#pragma once

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "core/GameManager.h"
#include "core/SaveData.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/catalog/TextAsset.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "records/Track.h"
#include "scenes/Scenes.h"

namespace riffline::bench {

class DesktopPlay {
public:
    DesktopPlay(const std::string& chartText, std::shared_ptr<const engine::AudioClip> clip, int fps,
                engine::SdlAudioSettings audio = {}, bool sourceTimestamps = true, int widthPixels = 640,
                int heightPixels = 360) {
        engine::Log::SetEchoToStderr(false);
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / ("riffline-timing-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
        SaveData::Open(folder_);
        resolver_.RegisterClip("audio_timing", std::move(clip));
        engine::AssetResolver::SetCurrent(&resolver_);
        runtime_ = std::make_unique<engine::Runtime>();
        engine::SdlPlatformOptions options;
        options.title = "Riffline timing";
        options.widthPixels =
            widthPixels;  // small by default, so that drawing keeps up with 144 frames per second
        options.heightPixels = heightPixels;
        options.vsync = false;
        options.softwareRenderer = true;
        options.audio = audio;
        options.sourceTimestamps = sourceTimestamps;
        platform_ = std::make_unique<engine::SdlPlatform>(options);
        ok_ = platform_->Initialise();
        if (!ok_) return;
        scenes::RegisterAll();
        scenes::CreateGameManager();
        GameManager::Instance()->GameFirstInit();
        engine::Application::SetTargetFrameRate(fps);  // after the shell, which applies the setting
        auto track = std::make_shared<Track>();
        track->identifier = "timing";
        track->title = "timing";
        track->difficulty = 7;
        track->trackDataText =
            std::make_shared<const engine::TextAsset>(engine::TextAsset{"chart_timing", chartText});
        GameManager::Instance()->selectedTrack = track;
        runtime_->LoadSceneNow("Game");
    }
    ~DesktopPlay() {
        runtime_.reset();
        if (platform_) platform_->Shutdown();
        platform_.reset();
        engine::AssetResolver::SetCurrent(nullptr);
        SaveData::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    DesktopPlay(const DesktopPlay&) = delete;
    DesktopPlay& operator=(const DesktopPlay&) = delete;

    bool ok() const { return ok_; }
    engine::SdlPlatform& platform() { return *platform_; }
    engine::Runtime& runtime() { return *runtime_; }
    static Vellum::Music::Conductor* conductor() { return Vellum::Music::Conductor::Instance(); }

    void Frame() {
        runtime_->Step(platform_->BeginFrame());
        platform_->EndFrame();
    }

private:
    std::filesystem::path folder_;
    engine::MemoryAssetResolver resolver_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<engine::SdlPlatform> platform_;
    bool ok_ = false;
};

}  // namespace riffline::bench
