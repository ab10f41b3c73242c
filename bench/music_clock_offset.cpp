// Where the music is against the play clock, from what the mixer actually produced: the real "Game"
// scene plays a clip of clicks (one every 0.25 s from sample 0) through SDL's disk audio driver, which
// writes every mixed frame to a file; the play is paused six times. Each click found in the file is
// compared with the track time the conductor's clock gives its output frame. Prints one JSON line for
// the start and one per resume (largest offset in ms among that stretch's clicks). A resume counts down
// as in the game before the music goes on.
// Runs without a display (SDL's dummy video driver) or under Xvfb.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "DesktopPlay.h"
#include "TimingStats.h"
#include "engine/audio/AudioSettings.h"
#include "engine/platform/sdl/SdlClock.h"

namespace {

using riffline::bench::DesktopPlay;

constexpr int RATE = 48000;
constexpr int CLICK_EVERY_FRAMES = RATE / 4;
constexpr double CLIP_SECONDS = 40;
constexpr int PAUSES = 6;
constexpr double FIRST_PAUSE_TRACK_SECONDS = 3;
constexpr double PAUSE_EVERY_TRACK_SECONDS = 4;
constexpr double PAUSE_SECONDS = 1.3;

std::shared_ptr<const engine::AudioClip> Clicks() {
    std::vector<float> data(static_cast<size_t>(CLIP_SECONDS * RATE) * 2, 0.0f);
    for (size_t f = 0; f < data.size() / 2; f += CLICK_EVERY_FRAMES) data[2 * f] = data[2 * f + 1] = 0.5f;
    return engine::AudioClip::Create("audio_timing", RATE, 2, std::move(data));
}

// Output frames of every click in the capture (float stereo, as the device was opened).
std::vector<int64_t> FindClicks(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<int64_t> clicks;
    float frame[2];
    for (int64_t f = 0; in.read(reinterpret_cast<char*>(frame), sizeof frame); ++f)
        if (frame[0] > 0.25f) clicks.push_back(f);
    return clicks;
}

}  // namespace

int main() {
    std::random_device rd;
    const std::filesystem::path capture =
        std::filesystem::temp_directory_path() / ("riffline-capture-" + std::to_string(rd()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 0);
    const int fps = std::getenv("RIFFLINE_BENCH_FPS") ? std::atoi(std::getenv("RIFFLINE_BENCH_FPS")) : 60;

    // The audio clock time of track time 0 for the start and after each resume.
    std::vector<double> zeros;
    {
        DesktopPlay play(R"({"identifier":"timing","notes":[]})", Clicks(), fps > 0 ? fps : 60);
        if (!play.ok()) {
            std::fprintf(stderr, "the desktop platform did not start\n");
            return 1;
        }
        int pauses = 0;
        double resumeAt = -1;
        bool resuming = false;
        for (;;) {
            play.Frame();
            auto* c = DesktopPlay::conductor();
            if (!c || !c->isStartedTrack) continue;
            if (zeros.empty()) zeros.push_back(c->startDsp);
            if (resuming) {
                // The resume counts down first; the clock's zero is known once the play runs again.
                if (c->isPaused) continue;
                zeros.push_back(c->DspTimeOfTrackSeconds(0));
                resuming = false;
            }
            const double now = engine::SdlClock::Now();
            if (c->isPaused && now >= resumeAt) {
                c->Pause();  // resumes, after the countdown
                resuming = true;
            } else if (!c->isPaused && pauses < PAUSES &&
                       c->TrackSeconds() >= FIRST_PAUSE_TRACK_SECONDS + pauses * PAUSE_EVERY_TRACK_SECONDS) {
                c->Pause();
                ++pauses;
                resumeAt = now + PAUSE_SECONDS;
            } else if (pauses == PAUSES && !c->isPaused &&
                       c->TrackSeconds() > FIRST_PAUSE_TRACK_SECONDS + PAUSES * PAUSE_EVERY_TRACK_SECONDS) {
                break;
            }
        }
    }
    const std::vector<int64_t> clicks = FindClicks(capture);
    std::error_code ec;
    std::filesystem::remove(capture, ec);

    // Click j of the capture is click j of the clip; a gap longer than the spacing is a pause.
    std::vector<std::vector<double>> offsets(zeros.size());
    size_t stretch = 0;
    for (size_t j = 0; j < clicks.size(); ++j) {
        if (j > 0 && clicks[j] - clicks[j - 1] > CLICK_EVERY_FRAMES + 1) ++stretch;
        if (stretch >= zeros.size()) break;
        const double heard = static_cast<double>(clicks[j]) / RATE;
        const double clipTime = static_cast<double>(j) * CLICK_EVERY_FRAMES / RATE;
        offsets[stretch].push_back(((heard - zeros[stretch]) - clipTime) * 1000.0);
    }
    std::printf("{\"clicks\":%zu,\"stretches\":%zu,\"pauses\":%d}\n", clicks.size(), zeros.size(), PAUSES);
    for (size_t i = 0; i < offsets.size(); ++i)
        riffline::bench::PrintSummary(i == 0 ? std::string("music_to_clock_after_start")
                                             : "music_to_clock_after_pause_" + std::to_string(i),
                                      riffline::bench::Summarise(offsets[i]));
    return 0;
}
