// Builds the real "Game" scene headless around a chart given as text: a temporary save store, the
// headless platform and audio device, an in-memory catalog serving the chart's silent clip, and the
// application shell with the track selected. Tests step frames and inject input with exact timestamps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/catalog/TextAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/Tile.h"
#include "records/Track.h"
#include "scenes/Scenes.h"
#include "kit/GameLayout.h"
#include "support/TempFolder.h"

namespace testsupport {

struct GameSceneOptions {
    std::string chart;
    double audioSeconds = 10;
    double fps = 60;
    int difficulty = 7;
    float noteSpeed = 3;
    bool serveAudio = true;
};

class GameScene {
public:
    // `saveFolder`: the data folder whose save store the play opens (a previous run's); empty: a new one.
    explicit GameScene(const GameSceneOptions& o, const std::filesystem::path& saveFolder = {}) : platform(1.0 / o.fps) {
        engine::Log::SetEchoToStderr(false);
        engine::Log::ClearCaptured();
        SaveData::Open(saveFolder.empty() ? save.path() : saveFolder);
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        if (o.serveAudio) resolver.RegisterClip("audio_test_track", engine::AudioClip::CreateSilent("t", o.audioSeconds));
        engine::AssetResolver::SetCurrent(&resolver);
        scenes::RegisterAll();
        scenes::CreateGameManager();
        GameManager::Instance()->GameFirstInit();
        SaveData::Store().SaveFloat(ToKey(PersistIdentifier::SETTING_NOTE_SPEED), o.noteSpeed);
        auto track = std::make_shared<Track>();
        track->identifier = "test_track";
        track->difficulty = o.difficulty;
        track->trackDataText = std::make_shared<const engine::TextAsset>(engine::TextAsset{"chart", o.chart});
        GameManager::Instance()->selectedTrack = track;
        runtime->LoadSceneNow("Game");
    }
    ~GameScene() {
        runtime.reset();
        engine::AssetResolver::SetCurrent(nullptr);
        SaveData::Close();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) runtime->Step(platform.BeginFrame());
    }
    // Steps until the gate has opened and the track runs (or fails after `limit` frames).
    bool StepUntilStarted(int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (conductor() && conductor()->isStartedTrack) return true;
            Step();
        }
        return false;
    }
    // Steps until the track time reaches `trackSeconds`.
    void StepUntilTrackTime(float trackSeconds) {
        while (conductor()->TrackPlayBackTimer() < trackSeconds) Step();
    }

    Vellum::Music::Conductor* conductor() const { return Vellum::Music::Conductor::Instance(); }
    // The platform time at which the play clock reads `trackSeconds` (no latency on the headless device).
    double PlatformTimeOf(double trackSeconds) const {
        const double offset = platform.Now() - engine::AudioSettings::dspTime();
        return static_cast<double>(conductor()->startDsp) + conductor()->pauseDSPTimeComplement + trackSeconds + offset;
    }
    // Steps until the instant the track reads `trackSeconds` falls before the next frame's start, as a
    // real key or finger would have to wait for it to happen.
    void StepUntilDue(double trackSeconds) {
        while (PlatformTimeOf(trackSeconds) > platform.Now() + platform.frameSeconds()) Step();
    }
    // A key edge at the instant the track reads `trackSeconds`; the platform delivers it with the next frame.
    void Key(engine::Key key, bool down, double trackSeconds) {
        StepUntilDue(trackSeconds);
        engine::InputSystem::Get().QueueKey(key, down, PlatformTimeOf(trackSeconds));
    }
    static int Int(const char* name) { return Quillon::SO::SharedAssets::Int(name)->value; }
    static float Float(const char* name) { return Quillon::SO::SharedAssets::Float(name)->value; }
    const scenes::GameLayout& layout() const { return scenes::GameLayout::Shipped(); }

    TempFolder save;
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    engine::MemoryAssetResolver resolver;
};

// A chart text from notes written as {offset, lane, "type", duration}.
struct ChartNote {
    double offset;
    int lane;
    const char* type = "short";
    double duration = 0;
};
inline std::string Chart(std::initializer_list<ChartNote> notes) {
    std::string s = "{\"identifier\":\"test_track\",\"bpm\":120,\"notes\":[";
    bool first = true;
    for (const ChartNote& n : notes) {
        if (!first) s += ",";
        first = false;
        s += "{\"offsetSeconds\":" + std::to_string(n.offset) + ",\"lane\":" + std::to_string(n.lane) + ",\"noteType\":\"" +
             n.type + "\",\"longNoteDuration\":" + std::to_string(n.duration) + "}";
    }
    return s + "]}";
}

}  // namespace testsupport
