// A play of the "Game" scene for benchmarks: the scene with its shell, save store, headless platform,
// audio device and a dense generated chart (20 notes per second, one in eight a long note), warmed up
// until the tile pool holds every tile the screen needs. With `hit`, every note is pressed on time.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/GameManager.h"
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
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "records/Track.h"
#include "scenes/Scenes.h"

namespace riffline::bench {

constexpr double GAME_FRAME_SECONDS = 1.0 / 60.0;
constexpr double NOTES_PER_SECOND = 20;
constexpr double CHART_SECONDS = 120;
constexpr double WARM_UP_SECONDS = 8;  // long enough for the pool to hold every tile the screen needs
constexpr int64_t MEASURED_FRAMES = 3000;
const engine::Key LANE_KEYS[] = {engine::Key::D, engine::Key::F, engine::Key::SPACE, engine::Key::J,
                                 engine::Key::K};

struct ChartNote {
    double offset;
    int lane;
    bool isLong;
};

inline std::vector<ChartNote> MakeNotes() {
    std::vector<ChartNote> notes;
    for (int i = 0; static_cast<double>(i) / NOTES_PER_SECOND < CHART_SECONDS; ++i)
        notes.push_back({1.0 + static_cast<double>(i) / NOTES_PER_SECOND, i % 5, i % 8 == 0});
    return notes;
}

inline std::string ChartText(const std::vector<ChartNote>& notes) {
    std::string s = "{\"identifier\":\"bench\",\"notes\":[";
    for (size_t i = 0; i < notes.size(); ++i)
        s += std::string(i ? "," : "") + "{\"offsetSeconds\":" + std::to_string(notes[i].offset) +
             ",\"lane\":" + std::to_string(notes[i].lane) + ",\"noteType\":\"" +
             (notes[i].isLong ? "long" : "short") + "\",\"longNoteDuration\":0.2}";
    return s + "]}";
}

// The scene with its shell, save store, platform, audio device and catalog, for one benchmark.
class GamePlay {
public:
    explicit GamePlay(bool hit) : platform(GAME_FRAME_SECONDS), play(hit) {
        engine::Log::SetEchoToStderr(false);
        std::random_device rd;
        folder = std::filesystem::temp_directory_path() / ("riffline-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(folder);
        SaveData::Open(folder);
        runtime = std::make_unique<engine::Runtime>();
        auto device = std::make_unique<engine::HeadlessAudioDevice>();
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));
        notes = MakeNotes();
        resolver.RegisterClip("audio_bench", engine::AudioClip::CreateSilent("bench", CHART_SECONDS + 5));
        engine::AssetResolver::SetCurrent(&resolver);
        scenes::RegisterAll();
        scenes::CreateGameManager();
        GameManager::Instance()->GameFirstInit();
        auto track = std::make_shared<Track>();
        track->identifier = "bench";
        track->difficulty = 7;
        track->trackDataText =
            std::make_shared<const engine::TextAsset>(engine::TextAsset{"bench", ChartText(notes)});
        GameManager::Instance()->selectedTrack = track;
        runtime->LoadSceneNow("Game");
        while (!conductor() || !conductor()->isStartedTrack) Frame(false);
        while (conductor()->TrackPlayBackTimer() < WARM_UP_SECONDS) Frame(play);
    }
    ~GamePlay() {
        runtime.reset();
        engine::AssetResolver::SetCurrent(nullptr);
        SaveData::Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    Vellum::Music::Conductor* conductor() const { return Vellum::Music::Conductor::Instance(); }

    // One frame; with `hit`, first the key edges of every note due before the frame starts.
    void Frame(bool hit) {
        if (hit) QueueDueKeys();
        runtime->Step(platform.BeginFrame());
    }

    void QueueDueKeys() {
        const double horizon = platform.Now() + platform.frameSeconds();
        const double zero =
            static_cast<double>(conductor()->startDsp) + platform.Now() - engine::AudioSettings::dspTime();
        engine::InputSystem& input = engine::InputSystem::Get();
        while (nextNote < notes.size() && zero + notes[nextNote].offset <= horizon) {
            const ChartNote& n = notes[nextNote++];
            const double press = zero + n.offset;
            input.QueueKey(LANE_KEYS[n.lane], true, press);
            input.QueueKey(LANE_KEYS[n.lane], false, press + (n.isLong ? 0.2 : 0.1));
        }
    }

    std::filesystem::path folder;
    engine::HeadlessPlatform platform;
    std::unique_ptr<engine::Runtime> runtime;
    engine::MemoryAssetResolver resolver;
    std::vector<ChartNote> notes;
    size_t nextNote = 0;
    bool play;
};

}  // namespace riffline::bench
