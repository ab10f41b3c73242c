/*
 * Plays one chart or catalog track through the real game scene on a headless platform and gathers
 * the outcome in a Result. Run checks its inputs before it replaces any shared state, then sets
 * the asset resolver, save store, audio device and practice, loads the scene and steps frames
 * until the bot reports the end or a frame limit is reached. The bot learns of the game through
 * event listeners; counts, score and replay are read back from shared assets and singletons while
 * the runtime still lives. That state is process-wide, so runs must follow one another and not
 * overlap.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "app/AutoplayBot.h"
#include "core/GameEventListener.h"
#include "core/GameManager.h"
#include "core/PersistIdentifier.h"
#include "core/SaveData.h"
#include "core/SharedAssets.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/catalog/AssetResolver.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/catalog/TextAsset.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/ScoreManager.h"
#include "gameplay/replay/Replay.h"
#include "gameplay/replay/ReplayPlayer.h"
#include "gameplay/replay/ReplayRecorder.h"
#include "gameplay/replay/ReplayWatch.h"
#include "records/Track.h"
#include "records/TrackData.h"
#include "scenes/Scenes.h"

namespace {

// How long past the audio's end a run may take before it is called stuck.
constexpr double STUCK_AFTER_SECONDS = 30;
// Silence added after the last note when the options give no audio length: a chart whose last note
// ends at 60 s gets a 62 s clip.
constexpr double AUDIO_TAIL_SECONDS = 2;

// A temporary folder for the run's own save store, removed with it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device rd;
        // Two random numbers go into the name so that runs started at the same time do not share a
        // folder, since create_directories accepts one that already exists.
        path_ = std::filesystem::temp_directory_path() /
                ("riffline-autoplay-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        // The error_code overload keeps remove_all from throwing file system errors out of a
        // destructor; a folder that cannot be removed is left behind.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the folder while the original still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Puts the previous resolver back however the run ends.
class ResolverScope {
public:
    // Neither resolver is owned here: both must outlive the scope. Current is asked for only after
    // HasCurrent, and null stands for "there was none", which the destructor then sets again.
    explicit ResolverScope(engine::AssetResolver* resolver)
        : previous_(engine::AssetResolver::HasCurrent() ? &engine::AssetResolver::Current() : nullptr) {
        engine::AssetResolver::SetCurrent(resolver);
    }
    ~ResolverScope() { engine::AssetResolver::SetCurrent(previous_); }
    ResolverScope(const ResolverScope&) = delete;
    ResolverScope& operator=(const ResolverScope&) = delete;

private:
    engine::AssetResolver* previous_;
};

// Returns the listener so that the caller can add its handler to the response in the same
// expression.
Quillon::SO::GameEventListener* Listen(engine::GameObject* obj, const char* channel) {
    auto* listener = obj->AddComponent<Quillon::SO::GameEventListener>();
    listener->gameEvent = Quillon::SO::SharedAssets::Event(channel);
    return listener;
}

}  // namespace

// Writes part of the result: error, scoreExact, healthPoint, startDsp and the replay are left out,
// so a caller must check error itself. The backend key appears only when Run waited for an answer,
// and parsing that text is told not to throw.
std::string Autoplay::Result::ToJson() const {
    nlohmann::json j;
    j["perfect"] = perfect;
    j["good"] = good;
    j["fair"] = fair;
    j["missed"] = missed;
    j["score"] = score;
    j["maxStreak"] = maxStreak;
    j["offsets"] = offsets;
    j["timingOffsetsMs"] = timingOffsetsMs;
    if (!backendAnswer.empty()) j["backend"] = nlohmann::json::parse(backendAnswer, nullptr, false);
    return j.dump();
}

// Every refusal below returns before the save store is opened or a resolver is set, so an early
// return has nothing to undo. A new check belongs up here too.
Autoplay::Result Autoplay::Run(const Options& options) {
    Result result;
    // A catalog track's own chart text wins over options.chartText, which is the fallback when the
    // track carries none.
    const std::string chartText = options.track && options.track->trackDataText
                                      ? options.track->trackDataText->text
                                      : options.chartText;
    auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromText(chartText);
    if (!parsed) {
        result.error = "the chart cannot be read: " + parsed.error().message;
        return result;
    }
    const std::shared_ptr<Vellum::Music::Data::TrackData> chart = *parsed;
    if (options.replay) {
        // The replay is checked against the same text that was parsed above; an empty answer means
        // it may be played.
        const std::string refusal = Vellum::Music::ReplayPlayer::RefusalFor(*options.replay, chartText);
        if (!refusal.empty()) {
            result.error = refusal;
            return result;
        }
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    // The rate is a divisor further down. The note speed and audio length checks use the same
    // form.
    if (!(options.fps > 0)) {
        result.error = "the frame rate must be positive";
        return result;
    }
    if (options.noteSpeedSeconds && !(*options.noteSpeedSeconds > 0)) {
        result.error = "the note speed must be a positive number of seconds";
        return result;
    }
    // Takes the latest end, not the last note: a hold starting at 50 s and lasting 10 s outlasts a
    // tap at 58 s, giving 60. A chart without notes leaves 0, so its audio is just the tail.
    double lastEnd = 0;
    for (const auto& n : chart->notes)
        lastEnd = std::max(lastEnd, static_cast<double>(n.offsetSeconds + n.longNoteDuration));
    const double audioSeconds = options.audioSeconds.value_or(lastEnd + AUDIO_TAIL_SECONDS);
    if (!(audioSeconds > 0)) {
        result.error = "the audio must last a positive number of seconds";
        return result;
    }
    std::optional<Vellum::Music::PracticeSetup> practice = options.practice;
    if (practice) {
        if (practice->Loops() && practice->passes == 0) practice->passes = 1;  // a run must end
        const std::string problem = practice->Problem();
        if (!problem.empty()) {
            result.error = "the practice cannot be played: " + problem;
            return result;
        }
    }
    // The catalog track names itself; otherwise the chart's own identifier wins and the option
    // fills in when that is empty.
    const std::string identifier = options.track
                                       ? options.track->identifier
                                       : (chart->identifier.empty() ? options.identifier : chart->identifier);

    // Declared before everything that may write into it, so it is deleted last, after the save
    // store has been closed at the end of the function.
    ScratchFolder scratch;
    // A store that is already open is used as it is and stays open afterwards; only one opened
    // here is closed here.
    const bool ownSave = !SaveData::IsOpen();
    if (ownSave) SaveData::Open(scratch.path());

    // A chart plays over a silent clip served from memory; a catalog track over its own audio.
    engine::MemoryAssetResolver resolver;
    // Registered under "audio_" and "chart_" plus the identifier, the same identifier the Track
    // built below carries.
    resolver.RegisterClip("audio_" + identifier,
                          engine::AudioClip::CreateSilent("audio_" + identifier, audioSeconds));
    resolver.RegisterText("chart_" + identifier, options.chartText);
    // Declared after the resolver so that it is destroyed first: the previous resolver is back in
    // place before this one goes away.
    ResolverScope resolverScope(
        options.track ? (engine::AssetResolver::HasCurrent() ? &engine::AssetResolver::Current() : nullptr)
                      : &resolver);

    {
        // The platform outlives the runtime: the audio device listens to its frames until it goes.
        engine::HeadlessPlatform platform(1.0 / options.fps);
        engine::Runtime runtime;
        engine::HeadlessAudioSettings audio;
        audio.uptimeSeconds = options.uptimeSeconds;
        auto device = std::make_unique<engine::HeadlessAudioDevice>(audio);
        // Has to happen before the move below, which hands the device to the audio system and
        // leaves this pointer null.
        device->FollowPlatform(platform);
        engine::AudioSystem::Get().SetDevice(std::move(device));

        scenes::RegisterAll();
        scenes::CreateGameManager();
        GameManager* shell = GameManager::Instance();
        shell->GameFirstInit();
        engine::SaveStore& save = SaveData::Store();
        // The run's offset is not stored: a catalog track's run plays with the player's own save store.
        if (options.audioOffsetMs) Vellum::Music::Conductor::SetAudioOffsetOverrideMs(options.audioOffsetMs);
        Vellum::Music::Conductor::SetPractice(practice);
        if (options.noteSpeedSeconds)
            save.SaveFloat(ToKey(PersistIdentifier::SETTING_NOTE_SPEED), *options.noteSpeedSeconds);
        if (options.track) {
            shell->selectedTrack = options.track;
        } else {
            auto track = std::make_shared<Track>();
            track->identifier = identifier;
            track->title = identifier;
            // A replay brings the difficulty it was played at, which overrides the option.
            track->difficulty = options.replay ? options.replay->difficulty : options.difficulty;
            track->trackDataText = std::make_shared<const engine::TextAsset>(
                engine::TextAsset{"chart_" + identifier, options.chartText});
            shell->selectedTrack = track;
        }

        // Requested before the scene loads, so that the scene can find it while it starts; a null
        // replay makes this an ordinary play by the bot.
        Vellum::Music::ReplayWatch::Request(options.replay);
        runtime.LoadSceneNow("Game");
        Vellum::Music::ReplayWatch::Take();  // never left over for a later scene
        // A chart run's replay is handed back, not kept among the player's replays.
        if (auto* recorder = Vellum::Music::ReplayRecorder::Instance())
            recorder->keepInLibrary = options.track != nullptr;
        AutoplayBot* bot = nullptr;
        {
            engine::AuthoringScope scope;
            engine::GameObject* botObject = engine::GameObject::Create("AutoplayBot");
            bot = botObject->AddComponent<AutoplayBot>();
            if (!options.replay) bot->notes = chart->notes;  // a replay presses by itself
            bot->pressOffsetSeconds = options.pressOffsetSeconds;
            bot->pressJitterSeconds = options.pressJitterSeconds;
            bot->mashIntervalSeconds = options.mashIntervalSeconds;
            bot->seed = options.seed;
            Listen(botObject, "tileActivatedEvent")->response.Add(bot, &AutoplayBot::HandleTileActivated);
            Listen(botObject, "trackFinishedEvent")->response.Add(bot, &AutoplayBot::HandleTrackFinished);
            Listen(botObject, "scoreUploadedEvent")->response.Add(bot, &AutoplayBot::HandleScoreUploaded);
        }

        // A practice lasts as long as its music at its rate, once per pass.
        const double playedSeconds =
            practice ? audioSeconds / practice->rate * std::max(1, practice->passes) : audioSeconds;
        // The limit counts simulated time: 62 s of audio at 60 fps gives (62 + 30) * 60 = 5520
        // frames. Two practice passes at rate 0.5 last 248 s and give 16680.
        const int64_t maxFrames =
            static_cast<int64_t>(std::ceil((playedSeconds + STUCK_AFTER_SECONDS) * options.fps));
        // Tested before every later use, so a bot that is gone ends the run with an error instead
        // of being read.
        engine::Ref<AutoplayBot> botRef(bot);
        while (botRef && !botRef->finished && result.frames < maxFrames) {
            // A catalog track's audio is read and decoded on a worker in wall-clock time: until it has
            // arrived, frames keep to the wall clock so that simulated time does not run past the load.
            if (options.track) {
                auto* conductor = Vellum::Music::Conductor::Instance();
                // A duration of 0 counts as audio that has not arrived yet.
                if (!conductor || conductor->trackTotalDuration() == 0)
                    std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / options.fps));
            }
            runtime.Step(platform.BeginFrame());
            platform.EndFrame();
            ++result.frames;
            // Called with 1 after the first frame, and for frames of this loop only: the settling
            // frame and the wait for the backend do not report.
            if (options.afterFrame) options.afterFrame(result.frames, runtime);
        }
        // A replay run never waits for the backend and takes the single settling frame instead.
        const double backendWaitSeconds = options.replay ? 0 : options.backendWaitSeconds;
        if (botRef && botRef->finished && backendWaitSeconds <= 0) {
            // Without a backend the result is refused at once; one more frame settles it (the local
            // result is kept and queued for the next start), as it would in the game.
            runtime.Step(platform.BeginFrame());
            platform.EndFrame();
            ++result.frames;
        }
        if (botRef && botRef->finished && backendWaitSeconds > 0) {
            // The result goes to the backend at the end of the track; its answer arrives on a later frame.
            const size_t errorsBefore = engine::Log::Captured().size();
            const auto deadline =
                std::chrono::steady_clock::now() + std::chrono::duration<double>(backendWaitSeconds);
            std::string failure;
            while (botRef && !botRef->scoreUploaded && std::chrono::steady_clock::now() < deadline) {
                runtime.Step(platform.BeginFrame());
                platform.EndFrame();
                ++result.frames;
                const auto log = engine::Log::Captured();
                // Scans again from the mark each frame; if several errors match, the latest is
                // kept, and it ends the wait early.
                for (size_t i = errorsBefore; i < log.size(); ++i)
                    if (log[i].level == engine::LogLevel::Error &&
                        (log[i].message.find("ExecuteCloudScript") != std::string::npos ||
                         log[i].message.find("UploadScore") != std::string::npos))
                        failure = log[i].message;
                if (!failure.empty()) break;
                // Frames keep to the wall clock while waiting, as in the game, so that the play's own
                // wait for the answer lasts as long as it would for a player.
                std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / options.fps));
            }
            nlohmann::json answer;
            const ScoreManager* scoring = ScoreManager::Instance();
            // Three outcomes: the result was submitted, it was graded on the device, or there was
            // no usable answer. The last reports the logged error, or a plain message when the
            // deadline passed without one.
            if (botRef && botRef->scoreUploaded && scoring && scoring->ResultSubmitted()) {
                answer["isNewHighestScore"] = shell->isNewHighestScore;
                answer["stats"] = nlohmann::json::parse(shell->trackStats.ToJson());
            } else if (botRef && botRef->scoreUploaded && scoring && scoring->GradedOnDevice()) {
                answer["gradedOnDevice"] = true;
                answer["isNewHighestScore"] = shell->isNewHighestScore;
                answer["stats"] = nlohmann::json::parse(shell->trackStats.ToJson());
            } else {
                answer["error"] = failure.empty() ? "no answer from the backend" : failure;
            }
            result.backendAnswer = answer.dump();
        }
        if (!botRef || !botRef->finished) {
            result.error = "the track did not finish within " + std::to_string(result.frames) + " frames";
        } else {
            using Quillon::SO::SharedAssets;
            result.perfect = SharedAssets::Int("perfect")->value;
            result.good = SharedAssets::Int("good")->value;
            result.fair = SharedAssets::Int("fair")->value;
            result.missed = SharedAssets::Int("missed")->value;
            result.scoreExact = SharedAssets::Float("score")->value;
            // The cast drops the fraction, so 98765.9 becomes 98765; scoreExact keeps the full
            // value.
            result.score = static_cast<int64_t>(result.scoreExact);
            result.healthPoint = SharedAssets::Int("healthPoint")->value;
            if (ScoreManager* score = ScoreManager::Instance()) result.maxStreak = score->maxStreak();
            result.offsets = botRef->offsets;
            if (auto* conductor = Vellum::Music::Conductor::Instance()) {
                result.startDsp = conductor->startDsp;
                // Hit timings are in seconds and the result is in milliseconds: 0.012 becomes 12.
                for (const auto& hit : conductor->HitTimings())
                    result.timingOffsetsMs.push_back(hit.offsetSeconds * 1000.0);
            }
            // Prefers the replay the recorder has already finished and builds one from what it
            // holds otherwise.
            if (const auto* recorder = Vellum::Music::ReplayRecorder::Instance())
                result.replay = recorder->Finished() ? recorder->Finished() : recorder->Build();
        }
    }
    // The override and the practice are static and outlive the runtime, so they are cleared here
    // or the next play would inherit them.
    if (options.audioOffsetMs) Vellum::Music::Conductor::SetAudioOffsetOverrideMs(std::nullopt);
    Vellum::Music::Conductor::SetPractice(std::nullopt);
    // Comes after the block above has destroyed the runtime and before the scratch folder holding
    // the store is removed.
    if (ownSave) SaveData::Close();
    return result;
}
