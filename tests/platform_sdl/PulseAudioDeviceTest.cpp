// The PulseAudio output against a real PulseAudio daemon with a null sink, started by each test in its
// own folder (its socket accepts anyone, so no cookie of the user's is involved): the stream plays, the
// clock follows the server's reports of the frame played and never goes back or past the frames written;
// the desktop platform picks the server where one answers and SDL's device where none does, and says so.
// Nothing waits for a time: the tests wait for reports and frames, bounded only so a stalled daemon
// fails instead of hanging.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "SdlTestSupport.h"
#include "engine/app/Log.h"
#include "engine/audio/AudioSystem.h"
#include "engine/platform/sdl/PulseAudioDevice.h"
#include "engine/platform/sdl/SdlClock.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Checks `done` about once a millisecond (as often as a fast frame loop would read the clock).
template <class Done>
bool WaitUntil(const Done& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// A PulseAudio daemon of the test's own: a null sink at 48 kHz and a socket in a temporary folder.
class PulseServer {
public:
    PulseServer() {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / ("riffline-pulse-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_ / "run");
        std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
        socket_ = (folder_ / "native").string();
        std::ofstream(folder_ / "pa.conf")
            << "load-module module-null-sink sink_name=null rate=48000\n"
               "set-default-sink null\n"
               "load-module module-native-protocol-unix auth-anonymous=1 socket="
            << socket_ << "\n";
        pid_ = fork();
        if (pid_ == 0) {
            setenv("XDG_RUNTIME_DIR", (folder_ / "run").c_str(), 1);
            setenv("HOME", folder_.c_str(), 1);
            const std::string conf = (folder_ / "pa.conf").string();
            std::freopen("/dev/null", "w", stderr);
            execlp("pulseaudio", "pulseaudio", "-n", "-F", conf.c_str(), "--exit-idle-time=-1",
                   "--daemonize=no", "--system=false", static_cast<char*>(nullptr));
            _exit(127);
        }
        WaitUntil([this] { return std::filesystem::exists(socket_) || Exited(); });
    }
    ~PulseServer() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    bool running() { return pid_ > 0 && !Exited() && std::filesystem::exists(socket_); }
    std::string address() const { return "unix:" + socket_; }

private:
    bool Exited() {
        if (!exited_ && waitpid(pid_, nullptr, WNOHANG) == pid_) exited_ = true;
        return exited_;
    }
    std::filesystem::path folder_;
    std::string socket_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

class PulseAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEchoToStderr(false);
        Log::ClearCaptured();
        if (!server.running()) GTEST_SKIP() << "no pulseaudio daemon could be started here";
    }
    void TearDown() override { AudioSystem::Get().SetDevice(nullptr); }
    PulseServer server;
    Runtime runtime;
};

TEST_F(PulseAudioDeviceTest, TheClockFollowsTheFramesTheServerPlaysNeverBackNorPastTheFramesWritten) {
    PulseAudioSettings settings;
    settings.server = server.address();
    auto device = std::make_unique<PulseAudioDevice>(settings);
    PulseAudioDevice* d = device.get();
    ASSERT_TRUE(AudioSystem::Get().SetDevice(std::move(device)));
    EXPECT_EQ(d->clock().mode(), AudioClock::Mode::REPORTED);
    EXPECT_NE(d->serverName().find("pulseaudio"), std::string::npos) << d->serverName();
    EXPECT_EQ(d->sinkName(), "null");
    EXPECT_TRUE(Log::Contains("the clock follows the server's played position"))
        << "the log names the backend";

    // Read the clock as a frame loop would until the server has reported 200 times.
    double last = 0;
    std::vector<AudioClock::Report> reports;
    size_t copied = 0;
    const bool reported = WaitUntil([&] {
        const double v = d->clock().Read(SdlClock::Now());
        EXPECT_GE(v, last);
        EXPECT_LE(v, static_cast<double>(d->clock().framesHanded()) / d->sampleRate() + 1e-9);
        last = v;
        copied = d->clock().CopyReports(copied, reports);
        return d->reportCount() >= 200;
    });
    ASSERT_TRUE(reported) << "the server stopped answering";
    EXPECT_GT(last, 0) << "the stream plays";
    // Away from the start, the clock at each report's instant names the frame reported: the clock is
    // the server's position, not an estimate from when it asked for data (which would be off by the
    // buffers queued, tens of milliseconds). The bound leaves room for the reports' own timestamps,
    // which wander by a fraction of a millisecond when the machine is busy.
    std::vector<double> errorsMs;
    for (size_t i = reports.size() / 2; i < reports.size(); ++i)
        errorsMs.push_back(
            std::abs(d->clock().DspTimeAt(reports[i].time) - reports[i].frames / d->sampleRate()) * 1e3);
    ASSERT_FALSE(errorsMs.empty());
    std::sort(errorsMs.begin(), errorsMs.end());
    EXPECT_LT(errorsMs[errorsMs.size() / 2], 1.0) << "median distance from the reports, ms";
    // What is played lags what was written by the buffers queued, never more than the server keeps.
    EXPECT_GT(d->framesWritten(), static_cast<int64_t>(last * d->sampleRate()));
}

TEST_F(PulseAudioDeviceTest, OpeningWithoutAServerFailsAtOnceAndNamesTheReason) {
    PulseAudioSettings settings;
    settings.server = server.address() + ".absent";
    PulseAudioDevice device(settings);
    AudioMixer mixer;
    EXPECT_FALSE(device.Open(mixer));
    EXPECT_FALSE(device.isOpen());
    EXPECT_TRUE(Log::Contains("No PulseAudio server to play through"));
}

TEST_F(PulseAudioDeviceTest, TheDesktopPlatformPlaysThroughTheServerWhenOneAnswersElseThroughSdl) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    struct Case {
        const char* what;
        std::string pulseServer;
        const char* sdlDriver;  // null: unset
        const char* expectedLog;
    };
    const Case cases[] = {
        {"a server answers", server.address(), nullptr, "Audio backend: PulseAudio (pulseaudio"},
        {"no server answers", server.address() + ".absent", nullptr, "Audio backend: SDL (dummy)"},
        {"SDL's dummy driver asked for", server.address(), "dummy", "Audio backend: SDL (dummy)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log::ClearCaptured();
        setenv("PULSE_SERVER", c.pulseServer.c_str(), 1);
        // Without a server SDL's own PulseAudio driver would not find one either: its dummy driver then.
        if (c.sdlDriver) {
            setenv("SDL_AUDIODRIVER", c.sdlDriver, 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
        SdlPlatformOptions options = riffline::test::TestWindow(160, 120);
        options.openAudio = true;
        SdlPlatform platform(options);
        ASSERT_TRUE(platform.Initialise());
        EXPECT_TRUE(Log::Contains(c.expectedLog));
        EXPECT_FALSE(Log::Contains("couldn't be opened")) << "trying the server first is no error";
        platform.Shutdown();
    }
    unsetenv("PULSE_SERVER");
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
