// Practice plays by the perfect bot through the real "Game" scene and the real mixer: at another rate
// (the music time-stretched), from a place in the track, round a looped section.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "app/Autoplay.h"
#include "backend/PendingResults.h"
#include "core/AssetPaths.h"
#include "core/SaveData.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSettings.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/HeadlessAudioDevice.h"
#include "engine/catalog/MemoryAssetResolver.h"
#include "engine/runtime/Runtime.h"
#include "gameplay/Conductor.h"
#include "gameplay/replay/LastPlay.h"
#include "records/Track.h"
#include "records/TrackData.h"
#include "support/TempFolder.h"

namespace {

using Vellum::Music::PracticeSetup;
using Vellum::Music::Data::Note;

constexpr int RATE = 48000;

std::string ReadChart(const char* name) {
    std::ifstream in(AssetPaths::Root() / "charts" / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int CountNotes(const std::vector<Note>& notes, double from, double to) {
    return static_cast<int>(std::count_if(notes.begin(), notes.end(), [&](const Note& n) {
        return n.offsetSeconds >= from && n.offsetSeconds < to;
    }));
}

// Sets a resolver as the current one for the scope.
class CurrentResolver {
public:
    explicit CurrentResolver(engine::AssetResolver* resolver) { engine::AssetResolver::SetCurrent(resolver); }
    ~CurrentResolver() { engine::AssetResolver::SetCurrent(nullptr); }
};

class PracticeTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Log::SetEchoToStderr(false); }
};

TEST_F(PracticeTest, APlayAtAnyRateWithPressesAtTheNoteTimesIsAllPerfect) {
    const std::string text = ReadChart("sample_riff.json");
    auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromText(text);
    ASSERT_TRUE(parsed);
    const auto& chart = *parsed;
    Autoplay::Options plain;
    plain.chartText = text;
    const Autoplay::Result reference = Autoplay::Run(plain);
    ASSERT_TRUE(reference.error.empty()) << reference.error;

    for (double rate : {0.5, 0.75, 1.5}) {
        Autoplay::Options o;
        o.chartText = text;
        o.practice = PracticeSetup{};
        o.practice->rate = rate;
        const Autoplay::Result r = Autoplay::Run(o);
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.perfect, static_cast<int>(chart->notes.size())) << "at " << rate << "x";
        EXPECT_EQ(r.good + r.fair + r.missed, 0) << "at " << rate << "x";
        // Holds score the track time held, so the score is the plain play's.
        EXPECT_EQ(r.scoreExact, reference.scoreExact) << "at " << rate << "x";
        for (double ms : r.timingOffsetsMs) ASSERT_LT(std::abs(ms), 0.01) << "at " << rate << "x";
    }
}

TEST_F(PracticeTest, AStartInTheTrackLeavesOutTheNotesBeforeIt) {
    const std::string text = ReadChart("sample_riff.json");
    auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromText(text);
    ASSERT_TRUE(parsed);
    const auto& chart = *parsed;
    const double start = chart->notes[chart->notes.size() / 2].offsetSeconds - 0.001;
    Autoplay::Options o;
    o.chartText = text;
    o.practice = PracticeSetup{};
    o.practice->rate = 0.75;
    o.practice->startSeconds = start;
    const Autoplay::Result r = Autoplay::Run(o);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.perfect, CountNotes(chart->notes, start, 1e9));
    EXPECT_EQ(r.good + r.fair + r.missed, 0);
}

// A track whose audio holds one short burst at `burstSeconds`, notes every half second, and the output
// of every buffer the headless device consumed.
struct RecordedPractice {
    Autoplay::Result result;
    std::vector<float> output;          // left channel of every output frame from 0
    std::vector<double> passStartDsps;  // the clock's start of each pass (the section's start heard)
};

RecordedPractice PlayRecorded(const PracticeSetup& practice, double burstSeconds) {
    constexpr double AUDIO_SECONDS = 8;
    std::vector<float> stereo(static_cast<size_t>(AUDIO_SECONDS * RATE) * 2, 0.0f);
    for (int i = 0; i < RATE / 50; ++i) {
        const float s = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 880.0 * i / RATE));
        const size_t frame = static_cast<size_t>(burstSeconds * RATE) + static_cast<size_t>(i);
        stereo[2 * frame] = stereo[2 * frame + 1] = s;
    }
    std::string chart = R"({"identifier":"looped","bpm":120,"notes":[)";
    for (int i = 0; i < 12; ++i)
        chart += std::string(i ? "," : "") + R"({"offsetSeconds":)" + std::to_string(1.0 + 0.5 * i) +
                 R"(,"lane":)" + std::to_string(i % 5) + R"(,"noteType":"short","longNoteDuration":0})";
    chart += "]}";

    engine::MemoryAssetResolver resolver;
    resolver.RegisterClip("audio_looped", engine::AudioClip::Create("looped", RATE, 2, std::move(stereo)));
    CurrentResolver current(&resolver);
    auto track = std::make_shared<Track>();
    track->identifier = "looped";
    track->difficulty = 7;
    track->trackDataText =
        std::make_shared<const engine::TextAsset>(engine::TextAsset{"chart_looped", chart});

    RecordedPractice recorded;
    Autoplay::Options o;
    o.track = track;
    o.practice = practice;
    // Shorter frames than a device buffer, so that each frame sees at most one new buffer.
    o.fps = 200;
    int64_t buffers = 0;
    o.afterFrame = [&](int64_t, engine::Runtime&) {
        auto* device = dynamic_cast<engine::HeadlessAudioDevice*>(&engine::AudioSystem::Get().device());
        if (device && device->buffersConsumed() > buffers) {
            ASSERT_EQ(device->buffersConsumed(), buffers + 1);
            const std::vector<float>& b = device->lastBuffer();
            for (size_t i = 0; i < b.size(); i += 2) recorded.output.push_back(b[i]);
            buffers = device->buffersConsumed();
        }
        const auto* conductor = Vellum::Music::Conductor::Instance();
        if (!conductor || !conductor->isStartedTrack) return;
        const size_t pass = static_cast<size_t>(conductor->PassesDone());
        if (recorded.passStartDsps.size() <= pass) recorded.passStartDsps.resize(pass + 1);
        recorded.passStartDsps[pass] = conductor->startDsp;  // the last value of the pass: its music's
    };
    recorded.result = Autoplay::Run(o);
    return recorded;
}

double EnergyCentreSeconds(const std::vector<float>& samples, size_t from, size_t to) {
    double weighted = 0, total = 0;
    for (size_t i = from; i < std::min(to, samples.size()); ++i) {
        const double e = static_cast<double>(samples[i]) * samples[i];
        weighted += e * static_cast<double>(i);
        total += e;
    }
    return total > 0 ? weighted / total / RATE : -1;
}

TEST_F(PracticeTest, ALoopReturnsToTheSectionStartWithTheMusicWhereTheClockSaysEveryPass) {
    struct Case {
        double rate;
        double toleranceSeconds;  // the plain mixer is exact; a stretcher smears a sound by a few ms
    };
    for (Case c : {Case{1.0, 0.0001}, Case{0.75, 0.005}}) {
        PracticeSetup practice;
        practice.rate = c.rate;
        practice.loopStartSeconds = practice.startSeconds = 2.0;
        practice.loopEndSeconds = 4.0;
        practice.passes = 3;
        const double burst = 3.0;  // a 20 ms burst: heard centred on clip second 3.01
        const RecordedPractice played = PlayRecorded(practice, burst);
        ASSERT_TRUE(played.result.error.empty()) << played.result.error;
        // Notes at 2.0, 2.5, 3.0 and 3.5 s, every pass.
        EXPECT_EQ(played.result.perfect, 3 * 4) << "at " << c.rate << "x";
        EXPECT_EQ(played.result.good + played.result.fair + played.result.missed, 0);
        ASSERT_GE(played.passStartDsps.size(), 3u);
        for (size_t pass = 0; pass < 3; ++pass) {
            const double startDsp = played.passStartDsps[pass];
            // The section's first sample is heard on an output frame, and the clock reads 2.0 there.
            EXPECT_NEAR(startDsp * RATE, std::round(startDsp * RATE), 1e-6);
            const double expected = startDsp + (burst + 0.01 - 2.0) / c.rate;
            const auto from = static_cast<size_t>(startDsp * RATE);
            const auto to = static_cast<size_t>((startDsp + 2.0 / c.rate) * RATE);
            EXPECT_NEAR(EnergyCentreSeconds(played.output, from, to), expected, c.toleranceSeconds)
                << "pass " << pass << " at " << c.rate << "x";
        }
    }
}

TEST_F(PracticeTest, TheClockIsWhereTheMusicIsHeardAtTheRateThroughPausesAndLoops) {
    // On the headless device nothing is between the mix and the ear: the clip position heard at the
    // clock's present is the mixed position less the frames mixed ahead of the clock, at the rate.
    const std::string text = ReadChart("debug_track.json");
    auto parsed = Vellum::Music::Data::TrackData::CreateTrackFromText(text);
    ASSERT_TRUE(parsed);
    PracticeSetup practice;
    practice.rate = 0.75;
    practice.loopStartSeconds = practice.startSeconds = 2;
    practice.loopEndSeconds = 5;
    practice.passes = 3;
    Autoplay::Options o;
    o.chartText = text;
    o.practice = practice;
    o.fps = 50;  // frames and 512-frame buffers never line up
    int pauses = 0, checkedFrames = 0;
    double worst = 0;
    o.afterFrame = [&](int64_t frame, engine::Runtime&) {
        auto* c = Vellum::Music::Conductor::Instance();
        if (!c || !c->isStartedTrack) return;
        c->resumeCountdownSeconds = 0;  // each resume at once: this measures the clock alone
        if (frame % 97 == 0 || (c->isPaused && frame % 97 == 23)) {  // pauses of 23 frames
            c->Pause();
            ++pauses;
            return;
        }
        if (!c->audioSource || !c->audioSource->isPlaying() || c->isPaused) return;
        const auto& device = engine::AudioSystem::Get().device();
        const double mixedAhead = static_cast<double>(device.clock().framesHanded()) / device.sampleRate() -
                                  engine::AudioSettings::dspTime();
        const double heard = c->audioSource->time() - practice.rate * mixedAhead;
        if (heard <= practice.loopStartSeconds) return;  // before the section's first sample is heard
        worst = std::max(worst, std::abs(c->TrackTimeAt(device.Now()) - heard));
        ++checkedFrames;
    };
    const Autoplay::Result r = Autoplay::Run(o);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_GT(pauses, 6);
    EXPECT_GT(checkedFrames, 100);
    EXPECT_LT(worst, 1e-7) << "seconds between the track time and the music heard";
    // A press the bot had queued for the frame a pause falls in comes after the pause was asked for and
    // judges nothing: at most one note per pause is lost that way; every other one is perfect.
    EXPECT_EQ(r.perfect + r.missed, 3 * CountNotes((*parsed)->notes, 2, 5));
    EXPECT_LE(r.missed, pauses / 2);
    EXPECT_EQ(r.good + r.fair, 0);
}

TEST_F(PracticeTest, APracticeResultIsNeitherSubmittedNorKeptWhileAPlainOneIs) {
    testsupport::TempFolder folder;
    SaveData::Open(folder.path());
    const std::string text = ReadChart("sample_riff.json");
    engine::MemoryAssetResolver resolver;
    resolver.RegisterClip("audio_sample_riff", engine::AudioClip::CreateSilent("sample_riff", 40));
    CurrentResolver current(&resolver);
    auto track = std::make_shared<Track>();
    track->identifier = "sample_riff";
    track->difficulty = 7;
    track->trackDataText =
        std::make_shared<const engine::TextAsset>(engine::TextAsset{"chart_sample_riff", text});
    const std::string bestKey = "stats_sample_riff";
    const std::string pendingKey = PendingResults::SAVE_KEY;

    Autoplay::Options practice;
    practice.track = track;
    practice.practice = PracticeSetup{};
    practice.practice->rate = 0.75;
    const Autoplay::Result practiced = Autoplay::Run(practice);
    ASSERT_TRUE(practiced.error.empty()) << practiced.error;
    EXPECT_GT(practiced.perfect, 0);
    EXPECT_FALSE(SaveData::Store().HasKey(bestKey));
    EXPECT_FALSE(SaveData::Store().HasKey(pendingKey));

    // The same play without practice: no backend answers, so it is kept and queued for sending, and it
    // is the last play the results screen offers to watch.
    Autoplay::Options plain;
    plain.track = track;
    ASSERT_TRUE(Autoplay::Run(plain).error.empty());
    EXPECT_TRUE(SaveData::Store().HasKey(bestKey));
    EXPECT_TRUE(SaveData::Store().HasKey(pendingKey));
    ASSERT_TRUE(Vellum::Music::LastPlay::TheReplay());

    // A practice after it leaves no replay, and the plain play's is no longer shown as the last one.
    ASSERT_TRUE(Autoplay::Run(practice).error.empty());
    EXPECT_FALSE(Vellum::Music::LastPlay::TheReplay());
    SaveData::Close();
}

}  // namespace
